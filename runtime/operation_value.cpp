/*
 * Converts parameter values between text and their typed form. A text is parsed by the ValueType
 * of its parameter, with a parse failure passed on as the error, and a typed value is turned back
 * into the text that goes into a path, header, query or form field.
 */
#include "runtime/operation_value.h"

#include <charconv>
#include <cmath>

#include "support/number_parse.h"

namespace ferno::runtime {
namespace {

// Merges the lambdas' call operators into one overload set for std::visit; an alternative that no
// lambda accepts stops the build.
template <class... Ts>
struct overloaded : Ts... {
  using Ts::operator()...;
};

template <class T>
Result<OperationValue> asOperationValue(Result<T> parsed) {
  if (!parsed) return fail(parsed.error());
  return OperationValue(*parsed);
}

// Shortest plain-decimal text of a float that reads back to the same value.
std::string formatFloatPlain(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  // Fixed notation can be long: 1e21 takes 22 digits and the smallest values need over 300
  // decimals, yet every finite double fits in 512 characters.
  char buf[512];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (ec != std::errc()) return fmt::format("{:f}", value);
  return std::string(buf, end);
}

}  // namespace

Result<OperationValue> parseStringOperationValue(std::string_view text, const ParamSpec& param) {
  if (param.ValueType == value_type::Int64) return asOperationValue(parseInt64(text));
  if (param.ValueType == value_type::Float64) return asOperationValue(parseFloat64(text));
  if (param.ValueType == value_type::Bool) return asOperationValue(parseBool(text));
  return OperationValue(std::string(text));
}

Result<OperationValue> coerceOperationValue(const OperationValue& value, const ParamSpec& param) {
  const auto* text = std::get_if<std::string>(&value);
  // A list of texts is not a std::string, so it passes unparsed. A path text such as "007" keeps
  // its zeros even for an int64 parameter.
  if (text == nullptr || param.In == location::Path) return value;
  return parseStringOperationValue(*text, param);
}

std::string operationStringValue(const OperationValue& value) {
  return std::visit(
      overloaded{
          [](std::monostate) { return std::string(); },
          [](const std::string& s) { return s; },
          [](int64_t v) { return std::to_string(v); },
          [](bool v) { return std::string(v ? "true" : "false"); },
          [](double v) { return formatFloatPlain(v); },
          [](const std::vector<std::string>& v) { return v.empty() ? std::string() : v.front(); },
          [](const std::vector<int64_t>& v) { return v.empty() ? std::string() : std::to_string(v.front()); },
          [](const std::vector<bool>& v) {
            return v.empty() ? std::string() : std::string(v.front() ? "true" : "false");
          },
          [](const std::vector<double>& v) { return v.empty() ? std::string() : formatFloatPlain(v.front()); },
      },
      value);
}

}  // namespace ferno::runtime
