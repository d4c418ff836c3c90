// Small conveniences over RapidJSON for building and reading the gateway's records.
#pragma once

#include <rapidjson/document.h>

#include <optional>
#include <string>
#include <string_view>

namespace ferno::gateway {

using Doc = rapidjson::Document;
using Value = rapidjson::Value;
using Alloc = rapidjson::Document::AllocatorType;

// Parses one JSON document; nothing when the text is not JSON.
std::optional<Doc> parseJson(std::string_view text);
// Parses JSON text that is part of the program itself (seed data); aborts on a typo.
Doc literal(std::string_view text);
// Compact JSON text of a value.
std::string toJson(const Value& value);

Value str(std::string_view text, Alloc& alloc);
// Adds or replaces the member `key` of an object.
void setMember(Value& object, std::string_view key, Value value, Alloc& alloc);
void setString(Value& object, std::string_view key, std::string_view text, Alloc& alloc);
// The text of a string member, or `fallback` when it is missing or not a string.
std::string stringMember(const Value& object, std::string_view key, std::string_view fallback = "");
const Value* member(const Value& object, std::string_view key);
Value* member(Value& object, std::string_view key);

}  // namespace ferno::gateway
