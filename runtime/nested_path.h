#pragma once
// Writing values at dotted paths with `name[n]` steps (--set keys, envelope merge paths); the path
// syntax and the reads live in support/json_path.h.
#include <cstdint>
#include <string_view>
#include <vector>

#include <rapidjson/document.h>

#include "support/error.h"
#include "support/json_path.h"

namespace ferno::runtime {

using JSONAllocator = rapidjson::Document::AllocatorType;

using ferno::getNestedPath;
using ferno::getNestedSegs;
using ferno::parsePath;
using ferno::pathSegment;

// Writes grow an array up to this index at most; a larger index would let one flag allocate
// arbitrary amounts of memory.
inline constexpr int64_t kMaxPathIndex = 10000;

// Writes `value` (moved from) at `segments` inside `object`, creating objects and arrays on the way.
// `object` must be a JSON object. Conflicts with existing non-container members fail.
Status setNestedSegs(rapidjson::Value& object, const std::vector<pathSegment>& segments,
                     rapidjson::Value&& value, JSONAllocator& allocator);
Status setNestedPath(rapidjson::Value& object, std::string_view path, rapidjson::Value&& value,
                     JSONAllocator& allocator);

}  // namespace ferno::runtime
