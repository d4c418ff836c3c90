#pragma once
// Compact JSON reading and writing for the HTTP layer: one document per text, object members written
// in ascending key order (the last of duplicate keys winning), "<", ">" and "&" escaped.
#include <optional>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

namespace ferno::http {

// Decodes exactly one JSON document (white space around it allowed), floats converted exactly.
bool decodeOneJSON(std::string_view text, rapidjson::Document& doc);

// Compact text of `v`; absent when it holds a number that JSON cannot carry (NaN, infinity).
// keepIntegers: integer numbers keep their integer text; otherwise every number is written as its
// 64-bit floating-point value, as a generic decode carries it.
std::optional<std::string> compactJSON(const rapidjson::Value& v, bool keepIntegers);

}  // namespace ferno::http
