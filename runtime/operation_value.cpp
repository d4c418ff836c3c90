#include "runtime/operation_value.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "support/quote.h"

namespace ferno::runtime {
namespace {

template <class... Ts>
struct overloaded : Ts... {
  using Ts::operator()...;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Mantissa digits with at most one point and at least one digit; returns the end position.
size_t scanMantissa(std::string_view s, size_t i, bool hex) {
  size_t digits = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (hex ? isHexDigit(s[i]) : isDigit(s[i])) {
      ++digits;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  return digits == 0 ? std::string_view::npos : i;
}

// An exponent marker, an optional sign and at least one decimal digit running to the end of `s`.
bool exponentToEnd(std::string_view s, size_t i) {
  ++i;  // the marker
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (i >= s.size()) return false;
  for (; i < s.size(); ++i)
    if (!isDigit(s[i])) return false;
  return true;
}

bool floatSyntax(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  bool hex = s.size() >= i + 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X');
  if (hex) i += 2;
  size_t end = scanMantissa(s, i, hex);
  if (end == std::string_view::npos) return false;
  if (end == s.size()) return !hex;  // a hexadecimal mantissa needs its binary exponent
  char marker = s[end];
  if (hex ? (marker != 'p' && marker != 'P') : (marker != 'e' && marker != 'E')) return false;
  return exponentToEnd(s, end);
}

Error parseError(std::string_view text, std::string_view type, ParseOutcome outcome) {
  return errorf("parse {} as {}: {}", quote(text), type,
                outcome == ParseOutcome::Range ? "value out of range" : "invalid syntax");
}

}  // namespace

ParseOutcome parseInt64Text(std::string_view text, int64_t& out) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return ParseOutcome::Syntax;
  for (char c : digits)
    if (!isDigit(c)) return ParseOutcome::Syntax;
  uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  constexpr uint64_t limit = static_cast<uint64_t>(INT64_MAX);
  if (ec == std::errc::result_out_of_range || magnitude > limit + (negative ? 1 : 0)) return ParseOutcome::Range;
  if (ec != std::errc() || end != digits.data() + digits.size()) return ParseOutcome::Syntax;
  if (negative)
    out = magnitude == limit + 1 ? INT64_MIN : -static_cast<int64_t>(magnitude);
  else
    out = static_cast<int64_t>(magnitude);
  return ParseOutcome::Ok;
}

ParseOutcome parseFloat64Text(std::string_view text, double& out) {
  std::string_view word = text;
  double sign = 1;
  if (!word.empty() && (word.front() == '+' || word.front() == '-')) {
    sign = word.front() == '-' ? -1 : 1;
    word.remove_prefix(1);
  }
  if (equalsIgnoreCase(word, "inf") || equalsIgnoreCase(word, "infinity")) {
    out = sign * HUGE_VAL;
    return ParseOutcome::Ok;
  }
  if (word.size() == text.size() && equalsIgnoreCase(word, "nan")) {
    out = std::nan("");
    return ParseOutcome::Ok;
  }
  if (!floatSyntax(text)) return ParseOutcome::Syntax;
  std::string copy(text);  // strtod needs a terminated string
  errno = 0;
  char* end = nullptr;
  double value = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size()) return ParseOutcome::Syntax;
  if (errno == ERANGE && std::isinf(value)) return ParseOutcome::Range;
  out = value;
  return ParseOutcome::Ok;
}

ParseOutcome parseBoolText(std::string_view text, bool& out) {
  static constexpr std::string_view yes[] = {"1", "t", "T", "TRUE", "true", "True"};
  static constexpr std::string_view no[] = {"0", "f", "F", "FALSE", "false", "False"};
  for (auto y : yes)
    if (text == y) return out = true, ParseOutcome::Ok;
  for (auto n : no)
    if (text == n) return out = false, ParseOutcome::Ok;
  return ParseOutcome::Syntax;
}

std::string formatFloatPlain(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  char buf[512];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (ec != std::errc()) return fmt::format("{:f}", value);
  return std::string(buf, end);
}

Result<OperationValue> parseStringOperationValue(std::string_view text, const ParamSpec& param) {
  if (param.ValueType == value_type::Int64) {
    int64_t v = 0;
    auto outcome = parseInt64Text(text, v);
    if (outcome != ParseOutcome::Ok) return fail(parseError(text, "int64", outcome));
    return OperationValue(v);
  }
  if (param.ValueType == value_type::Float64) {
    double v = 0;
    auto outcome = parseFloat64Text(text, v);
    if (outcome != ParseOutcome::Ok) return fail(parseError(text, "float64", outcome));
    return OperationValue(v);
  }
  if (param.ValueType == value_type::Bool) {
    bool v = false;
    auto outcome = parseBoolText(text, v);
    if (outcome != ParseOutcome::Ok) return fail(parseError(text, "bool", outcome));
    return OperationValue(v);
  }
  return OperationValue(std::string(text));
}

Result<OperationValue> coerceOperationValue(const OperationInput& value, const ParamSpec& param) {
  if (const auto* text = std::get_if<std::string>(&value)) return parseStringOperationValue(*text, param);
  OperationValue out;
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          // handled above
        } else if constexpr (std::is_same_v<T, int>) {
          out.emplace<int64_t>(v);
        } else if constexpr (std::is_pointer_v<T>) {
          // A bound flag variable already holds its typed value; its text is not parsed again.
          out.emplace<std::remove_cvref_t<decltype(*v)>>(*v);
        } else {
          out.emplace<T>(v);
        }
      },
      value);
  return out;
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
