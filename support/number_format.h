#pragma once
// Shortest round-trip text forms of 64-bit floating-point numbers.
#include <string>

namespace ferno {

// JSON form: the shortest digits that read back to the same value, in plain decimal notation when
// the magnitude is 0 or lies in [1e-6, 1e21), otherwise in exponent notation without leading zeros
// in the exponent: 1, 0.5, 1e+21, 1e-7, 1.5e+300. Not-a-number and infinities give "null".
std::string formatJSONNumber(double v);

// General form: the shortest digits, in exponent notation when the decimal exponent is below -4 or
// at least 6, the exponent signed and of at least two digits: 42, 100000, 0.0001, 1e-05,
// 1.5e+06, 1.2345675e+06. Infinities give "+Inf" / "-Inf", not-a-number "NaN".
std::string formatShortestG(double v);

// Whether the value is a whole number that a signed 64-bit integer holds exactly.
bool isInt64Value(double v);

}  // namespace ferno
