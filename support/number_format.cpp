/*
 * Turns doubles into text in two styles that share their steps. Whole numbers of moderate size go
 * through integer conversion; other finite values are split into shortest round-trip digits and a
 * decimal exponent, then laid out in fixed or exponent form. The two public formatters differ in
 * where they switch form and in how they write non-finite values.
 */
#include "support/number_format.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace ferno {
namespace {

// The shortest round-trip digits of a finite value: value = 0.d1d2...dn * 10^(exp+1), that is
// d1.d2...dn * 10^exp. Zero has the single digit "0" and the exponent 0.
struct Digits {
  bool negative = false;
  std::string digits;
  int exp = 0;
};

// Splits the scientific text of to_chars, which without a precision gives the shortest round-trip
// digits: -0.00125 becomes "-1.25e-03", hence negative, "125" and -3.
Digits shortestDigits(double v) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
  Digits d;
  std::size_t i = 0;
  if (i < s.size() && s[i] == '-') {
    d.negative = true;
    ++i;
  }
  for (; i < s.size() && s[i] != 'e'; ++i)
    if (s[i] != '.') d.digits.push_back(s[i]);
  if (i < s.size()) {  // at 'e'
    ++i;
    bool negExp = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negExp = s[i++] == '-';
    int e = 0;
    for (; i < s.size(); ++i) e = e * 10 + (s[i] - '0');
    d.exp = negExp ? -e : e;
  }
  return d;
}

std::string fixedForm(const Digits& d) {
  std::string out;
  if (d.negative) out.push_back('-');
  const int n = static_cast<int>(d.digits.size());
  if (d.exp >= 0) {
    const int intLen = d.exp + 1;
    if (n <= intLen) {
      out += d.digits;
      out.append(static_cast<std::size_t>(intLen - n), '0');
    } else {
      out.append(d.digits, 0, static_cast<std::size_t>(intLen));
      out.push_back('.');
      out.append(d.digits, static_cast<std::size_t>(intLen));
    }
  } else {
    out += "0.";
    out.append(static_cast<std::size_t>(-d.exp - 1), '0');
    out += d.digits;
  }
  return out;
}

// Pads the exponent to two digits: "15" with exponent 7 gives 1.5e+07.
std::string exponentForm(const Digits& d) {
  std::string out;
  if (d.negative) out.push_back('-');
  out.push_back(d.digits[0]);
  if (d.digits.size() > 1) {
    out.push_back('.');
    out.append(d.digits, 1);
  }
  out.push_back('e');
  out.push_back(d.exp < 0 ? '-' : '+');
  const int e = d.exp < 0 ? -d.exp : d.exp;
  if (e < 10) out.push_back('0');
  out += std::to_string(e);
  return out;
}

// A whole number below 2^53 in magnitude, other than -0: its shortest round-trip digits are those
// of the integer itself, which integer conversion writes far faster.
bool smallWhole(double v) {
  // NaN fails the comparisons, and the range keeps the cast in wholeText() defined. Negative zero
  // is left out because an integer would lose its sign.
  return v > -9007199254740992.0 && v < 9007199254740992.0 && v == std::trunc(v) && !(v == 0 && std::signbit(v));
}

std::string wholeText(double v) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v));
  return std::string(buf, res.ptr);
}

}  // namespace

std::string formatJSONNumber(double v) {
  if (smallWhole(v)) return wholeText(v);
  if (!std::isfinite(v)) return "null";
  const Digits d = shortestDigits(v);
  const double a = std::fabs(v);
  // Only negative zero can still be zero here, and it comes out as -0.
  if (a == 0 || (a >= 1e-6 && a < 1e21)) return fixedForm(d);
  std::string s = exponentForm(d);
  // Exponents are written without a leading zero: 1e-7, not 1e-07.
  const std::size_t n = s.size();
  // Only negative exponents need this, as positive ones start at 21 here.
  if (n >= 4 && s[n - 4] == 'e' && s[n - 3] == '-' && s[n - 2] == '0') {
    s[n - 2] = s[n - 1];
    s.pop_back();
  }
  return s;
}

std::string formatShortestG(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
  if (smallWhole(v) && std::fabs(v) < 1e6) return wholeText(v);
  const Digits d = shortestDigits(v);
  // Fixed form covers exponents -4 to 5: 123456.5 stays as it is, while 1234567 becomes
  // 1.234567e+06.
  if (v != 0 && (d.exp < -4 || d.exp >= 6)) return exponentForm(d);
  return fixedForm(d);
}

// The upper bound is exclusive because 2^63 itself does not fit, while -2^63 does.
bool isInt64Value(double v) {
  return std::isfinite(v) && v == std::trunc(v) && v >= -9223372036854775808.0 && v < 9223372036854775808.0;
}

}  // namespace ferno
