#include "runtime/body_json.h"

#include <cmath>

#include "support/json_value.h"
#include "support/json_writer.h"

namespace ferno::runtime {
namespace {

// The first number that JSON cannot carry, or nullptr.
const rapidjson::Value* firstNonFinite(const rapidjson::Value& v) {
  if (v.IsDouble()) return std::isfinite(v.GetDouble()) ? nullptr : &v;
  if (v.IsArray()) {
    for (const auto& e : v.GetArray())
      if (const auto* bad = firstNonFinite(e)) return bad;
  } else if (v.IsObject()) {
    for (const auto& m : v.GetObject())
      if (const auto* bad = firstNonFinite(m.value)) return bad;
  }
  return nullptr;
}

}  // namespace

Result<rapidjson::Document> decodeBodyJSON(std::string_view text) { return decodeJSON(text); }

Result<std::string> encodeBodyJSON(const rapidjson::Value& value) {
  if (const auto* bad = firstNonFinite(value)) {
    double d = bad->GetDouble();
    return failf("unsupported value: {}", std::isnan(d) ? "NaN" : d > 0 ? "+Inf" : "-Inf");
  }
  return toJSON(value, JsonStyle::Compact, JsonNumbers::KeepIntegers);
}

rapidjson::Value toJSONValue(const OperationValue& value, JSONAllocator& allocator) {
  return std::visit(
      [&](const auto& v) -> rapidjson::Value {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return rapidjson::Value();
        } else if constexpr (std::is_same_v<T, std::string>) {
          return jsonString(v, allocator);
        } else if constexpr (std::is_same_v<T, int64_t> || std::is_same_v<T, bool> || std::is_same_v<T, double>) {
          return rapidjson::Value(v);
        } else {
          rapidjson::Value array(rapidjson::kArrayType);
          for (const auto& e : v) {
            if constexpr (std::is_same_v<typename T::value_type, std::string>)
              array.PushBack(jsonString(e, allocator), allocator);
            else
              array.PushBack(rapidjson::Value(static_cast<typename T::value_type>(e)), allocator);
          }
          return array;
        }
      },
      value);
}

}  // namespace ferno::runtime
