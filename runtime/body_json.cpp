#include "runtime/body_json.h"

#include <cmath>

#include "support/json_value.h"
#include "support/json_writer.h"

namespace ferno::runtime {

Result<std::string> encodeBodyJSON(const rapidjson::Value& value) {
  if (const auto* bad = firstNonFiniteNumber(value)) {
    double d = bad->GetDouble();
    // NaN is tested first because it compares false with 0 and would otherwise be reported as
    // "-Inf".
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
          // An empty list ends as [], unlike an absent value, which is null.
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
