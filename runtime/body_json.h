#pragma once
// JSON for request bodies: encoding body bytes and parameter values (decoding is decodeJSON's).
#include <string>
#include <string_view>

#include <rapidjson/document.h>

#include "runtime/nested_path.h"
#include "runtime/operation_value.h"
#include "support/error.h"

namespace ferno::runtime {

// Compact JSON: object members in ascending byte order (the last of duplicate names wins), <, > and &
// escaped, integers as integers, floats in their shortest round-trip form. NaN and infinities cannot
// be encoded and fail with "unsupported value: NaN" (or +Inf, -Inf).
Result<std::string> encodeBodyJSON(const rapidjson::Value& value);

// A typed parameter value as JSON: lists as arrays, no value as null.
rapidjson::Value toJSONValue(const OperationValue& value, JSONAllocator& allocator);

}  // namespace ferno::runtime
