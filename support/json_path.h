#pragma once
// Dotted paths with `name[n]` steps into decoded JSON values: the one path syntax and the one lookup
// behind --set keys, envelope merge paths, template variables, list paths, cursor fields and table
// columns.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/document.h>

namespace ferno {

// One step of a parsed path: the member `key`, then element `idx` of it when idx >= 0 (a negative
// idx addresses the member itself).
struct pathSegment {
  std::string key;
  std::int64_t idx = -1;

  bool operator==(const pathSegment&) const = default;
};

// Splits at every "."; a part "name[n]" (n a base-10 64-bit integer, optional sign, leading zeros
// allowed, between the first "[" and the final "]") gives an index step, anything else is a literal
// member name, brackets included. Never fails; "" gives one empty key.
std::vector<pathSegment> parsePath(std::string_view path);

// The value at `segments`, or nullptr when a step is missing: every step needs an object holding the
// member (the last one of duplicate names, as a decoded map keeps it) and, with an index, an array
// longer than the index. No segments give `value` itself.
const rapidjson::Value* getNestedSegs(const rapidjson::Value& value, std::span<const pathSegment> segments);
// getNestedSegs with parsePath(path); an empty path gives `value` itself.
const rapidjson::Value* getNestedPath(const rapidjson::Value& value, std::string_view path);
// The same walk over member names only: the path is split at every "." and brackets stay part of
// the names (table columns). "" names the member "".
const rapidjson::Value* getMemberPath(const rapidjson::Value& value, std::string_view path);

}  // namespace ferno
