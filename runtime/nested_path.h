#pragma once
// Dotted paths with `name[n]` steps into generic JSON documents: used for --set keys, envelope merge
// paths, template variables, list paths, cursor fields and table columns.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/document.h>

#include "support/error.h"

namespace ferno::runtime {

using JSONAllocator = rapidjson::Document::AllocatorType;

// One step of a parsed path: the member `key`, then element `idx` of it when idx >= 0.
struct pathSegment {
  std::string key;
  int64_t idx = -1;

  bool operator==(const pathSegment&) const = default;
};

// Writes grow an array up to this index at most; a larger index would let one flag allocate
// arbitrary amounts of memory.
inline constexpr int64_t kMaxPathIndex = 10000;

// Splits at every "."; "name[n]" (n a base-10 integer, optional sign) gives an index step, anything
// else is a literal member name. Never fails.
std::vector<pathSegment> parsePath(std::string_view path);

// Writes `value` (moved from) at `segments` inside `object`, creating objects and arrays on the way.
// `object` must be a JSON object. Conflicts with existing non-container members fail.
Status setNestedSegs(rapidjson::Value& object, const std::vector<pathSegment>& segments,
                     rapidjson::Value&& value, JSONAllocator& allocator);
Status setNestedPath(rapidjson::Value& object, std::string_view path, rapidjson::Value&& value,
                     JSONAllocator& allocator);

// The value at `segments`, or nullptr when a step is missing. No segments give `value` itself.
// Of duplicate member names the last one counts, as a decoded map would keep it.
const rapidjson::Value* getNestedSegs(const rapidjson::Value& value,
                                      const std::vector<pathSegment>& segments);
const rapidjson::Value* getNestedPath(const rapidjson::Value& value, std::string_view path);

}  // namespace ferno::runtime
