#pragma once
// The values an operation command hands to the invocation, their coercion to typed values and to
// text.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/spec.h"
#include "support/error.h"

namespace ferno::runtime {

// The builder and the invocation speak the operation model's vocabulary.
using namespace ferno::model;

// A parameter value, as read from its flag or given by a caller; std::monostate is "no value". A
// native `int` converts to the 64-bit integer.
using OperationValue =
    std::variant<std::monostate, std::string, int64_t, bool, double, std::vector<std::string>,
                 std::vector<int64_t>, std::vector<bool>, std::vector<double>>;

// Parameter values by ParamSpec::Name (a ParamSpec::Flag key is accepted too).
using OperationValueMap = std::map<std::string, OperationValue, std::less<>>;

// A text is parsed by the parameter's ValueType ("int64", "float64", "bool"; other types keep it),
// except a path parameter's: its flag is always text, so the text goes into the path as given.
// Other values pass unchanged.
Result<OperationValue> coerceOperationValue(const OperationValue& value, const ParamSpec& param);

// A text parsed by the parameter's ValueType; parse failures are the number parser's (support/number_parse.h).
Result<OperationValue> parseStringOperationValue(std::string_view text, const ParamSpec& param);

// Text form: texts unchanged, integers in decimal, "true"/"false", floats in shortest plain decimal
// (never an exponent), a list as its first element; an empty list or no value as "".
std::string operationStringValue(const OperationValue& value);

}  // namespace ferno::runtime
