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

// A text parsed by the parameter's ValueType; parse failures are the number parser's (support/number_parse.h).
Result<OperationValue> parseStringOperationValue(std::string_view text, const ParamSpec& param);

// Text form: texts unchanged, integers in decimal, "true"/"false", floats in shortest plain decimal
// (never an exponent), a list as its first element; an empty list or no value as "".
std::string operationStringValue(const OperationValue& value);

// Shortest plain-decimal text of a float that reads back to the same value.
std::string formatFloatPlain(double value);

}  // namespace ferno::runtime
