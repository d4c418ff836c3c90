/*
 * Turns whole texts into 64-bit integers, doubles and booleans; a text with anything left over is
 * refused. The number readers first check the characters by hand and only then let std::from_chars
 * or strtod compute the value, so the library functions' looser grammars never widen what is
 * accepted. Each failure goes through parseError with the original text, sign included, and a
 * ParseFailure telling bad syntax from a value that does not fit.
 */
#include "support/number_parse.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "support/ascii.h"
#include "support/quote.h"

namespace ferno {
namespace {

// Mantissa digits with at most one point and at least one digit; returns the end position.
std::size_t scanMantissa(std::string_view s, std::size_t i, bool hex) {
  std::size_t digits = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (hex ? asciiHexValue(s[i]) >= 0 : isAsciiDigit(s[i])) {
      ++digits;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // A lone "." gives npos, while "1." and ".5" both pass. A second point ends the scan, and
  // floatSyntax then refuses it as an exponent marker.
  return digits == 0 ? std::string_view::npos : i;
}

// An exponent marker, an optional sign and at least one decimal digit running to the end of `s`.
bool exponentToEnd(std::string_view s, std::size_t i) {
  ++i;  // the marker
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  // Without this check "1e" and "1e+" would pass, since the loop below would have nothing to
  // refuse.
  if (i >= s.size()) return false;
  for (; i < s.size(); ++i)
    if (!isAsciiDigit(s[i])) return false;
  return true;
}

// strtod alone would also take leading blanks, "0x" without an exponent and "nan(...)".
bool floatSyntax(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const bool hex = s.size() >= i + 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X');
  if (hex) i += 2;
  const std::size_t end = scanMantissa(s, i, hex);
  if (end == std::string_view::npos) return false;
  if (end == s.size()) return !hex;  // a hexadecimal mantissa needs its binary exponent
  const char marker = s[end];
  if (hex ? (marker != 'p' && marker != 'P') : (marker != 'e' && marker != 'E')) return false;
  return exponentToEnd(s, end);
}

}  // namespace

Error parseError(std::string_view text, ParseFailure why) {
  return Error::typed(why, fmt::format("parsing {}: {}", quote(text),
                                       why == ParseFailure::Range ? "value out of range" : "invalid syntax"));
}

Result<std::int64_t> parseInt64(std::string_view text, std::int64_t min, std::int64_t max) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return fail(parseError(text, ParseFailure::Syntax));
  // Checked before any value is computed, so twenty nines followed by "x" are a Syntax failure,
  // not a Range one.
  for (char c : digits)
    if (!isAsciiDigit(c)) return fail(parseError(text, ParseFailure::Syntax));
  // The magnitude is read unsigned so that the most negative value fits.
  std::uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  if (ec == std::errc::result_out_of_range) return fail(parseError(text, ParseFailure::Range));
  if (ec != std::errc() || end != digits.data() + digits.size()) return fail(parseError(text, ParseFailure::Syntax));
  constexpr auto kMaxMagnitude = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // The negative side reaches one further: 9223372036854775808 is accepted only with a minus sign.
  // Magnitudes from there up to the unsigned maximum get past from_chars and are stopped here.
  if (magnitude > kMaxMagnitude + (negative ? 1 : 0)) return fail(parseError(text, ParseFailure::Range));
  // The lowest value is returned directly, because its magnitude has no positive int64_t
  // counterpart to negate.
  const std::int64_t value = !negative                       ? static_cast<std::int64_t>(magnitude)
                            : magnitude == kMaxMagnitude + 1 ? std::numeric_limits<std::int64_t>::min()
                                                             : -static_cast<std::int64_t>(magnitude);
  if (value < min || value > max) return fail(parseError(text, ParseFailure::Range));
  return value;
}

Result<double> parseFloat64(std::string_view text) {
  std::string_view word = text;
  double sign = 1;
  if (!word.empty() && (word.front() == '+' || word.front() == '-')) {
    sign = word.front() == '-' ? -1 : 1;
    word.remove_prefix(1);
  }
  if (equalFoldAscii(word, "inf") || equalFoldAscii(word, "infinity")) return sign * HUGE_VAL;
  // Equal sizes mean that no sign was removed, so "+nan" falls through to floatSyntax, which finds
  // no digits and refuses it.
  if (word.size() == text.size() && equalFoldAscii(word, "nan")) return std::nan("");
  if (!floatSyntax(text)) return fail(parseError(text, ParseFailure::Syntax));
  const std::string copy(text);  // strtod needs a terminated string
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size()) return fail(parseError(text, ParseFailure::Syntax));
  // ERANGE can also report an underflow, so only an infinite result counts as a failure: "1e999"
  // fails, "1e-400" does not.
  if (errno == ERANGE && std::isinf(value)) return fail(parseError(text, ParseFailure::Range));
  return value;
}

Result<bool> parseBool(std::string_view text) {
  // Exact spellings rather than a case-insensitive match: "tRUE" is a syntax error.
  static constexpr std::string_view yes[] = {"1", "t", "T", "TRUE", "true", "True"};
  static constexpr std::string_view no[] = {"0", "f", "F", "FALSE", "false", "False"};
  for (auto y : yes)
    if (text == y) return true;
  for (auto n : no)
    if (text == n) return false;
  return fail(parseError(text, ParseFailure::Syntax));
}

}  // namespace ferno
