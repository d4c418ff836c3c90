#pragma once
// The values an operation command hands to the invocation: plain values or references to the
// variables its flags are bound to, and their coercion to typed values and to text.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/spec.h"
#include "support/error.h"

namespace ferno::runtime {

// The builder and the invocation speak the operation model's vocabulary.
using namespace ferno::model;

// A typed parameter value; std::monostate is "no value".
using OperationValue =
    std::variant<std::monostate, std::string, int64_t, bool, double, std::vector<std::string>,
                 std::vector<int64_t>, std::vector<bool>, std::vector<double>>;

// What the caller may put into OperationInputs::Values: a plain value (a native `int` included), or a
// pointer to a bound flag variable, read when the request is built. Pointers must not be null.
using OperationInput =
    std::variant<std::string, int64_t, int, bool, double, std::vector<std::string>,
                 std::vector<int64_t>, std::vector<bool>, std::vector<double>, const std::string*,
                 const int64_t*, const bool*, const double*, const std::vector<std::string>*,
                 const std::vector<int64_t>*, const std::vector<bool>*, const std::vector<double>*>;

// Resolves references and parses texts by the parameter's ValueType ("int64", "float64", "bool");
// other types keep the text.
Result<OperationValue> coerceOperationValue(const OperationInput& value, const ParamSpec& param);

// A text parsed by the parameter's ValueType; parse failures quote the input and give the reason.
Result<OperationValue> parseStringOperationValue(std::string_view text, const ParamSpec& param);

// Text form: texts unchanged, integers in decimal, "true"/"false", floats in shortest plain decimal
// (never an exponent), a list as its first element; an empty list or no value as "".
std::string operationStringValue(const OperationValue& value);

// Number and boolean parsing with the program's accepted syntax.
enum class ParseOutcome { Ok, Syntax, Range };
// Base 10, optional sign, no underscores or blanks.
ParseOutcome parseInt64Text(std::string_view text, int64_t& out);
// Decimal or exponent notation, hexadecimal mantissa with a mandatory binary exponent ("0x1p-2"),
// and the words Inf, Infinity (optional sign) and NaN in any letter case. Overflow is Range; an
// underflow rounds towards zero.
ParseOutcome parseFloat64Text(std::string_view text, double& out);
// 1, t, T, TRUE, true, True, 0, f, F, FALSE, false, False.
ParseOutcome parseBoolText(std::string_view text, bool& out);

// Shortest plain-decimal text of a float that reads back to the same value.
std::string formatFloatPlain(double value);

}  // namespace ferno::runtime
