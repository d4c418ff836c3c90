/*
 * Writes a value into a JSON tree at a path of member names and array indexes, creating missing
 * containers on the way. setNestedPath parses the path, setNestedSegs checks the root, and setFrom
 * moves a pointer down until the last segment takes the value. A null on the way counts as absent
 * and becomes a container, while other mismatched types fail. Containers made before a failure
 * stay in the tree.
 */
#include "runtime/nested_path.h"

#include "support/json_value.h"

namespace ferno::runtime {
namespace {

// The last member named `key` (a decoded map keeps the last of duplicates), or nullptr.
rapidjson::Value* findMember(rapidjson::Value& object, const std::string& key) {
  // The qualified name selects the shared read-only look-up; unqualified, this function would call
  // itself. Casting const away is valid because `object` is not const.
  return const_cast<rapidjson::Value*>(ferno::findMember(object, key));
}

// The member `key` of `object`, added as null when absent.
rapidjson::Value& memberSlot(rapidjson::Value& object, const std::string& key, JSONAllocator& allocator) {
  if (auto* existing = findMember(object, key)) return *existing;
  object.AddMember(jsonString(key, allocator),
                   rapidjson::Value(), allocator);
  // AddMember appends, so the new member is the last one. The reference holds only until `object`
  // gains another member, which may move its storage.
  return (object.MemberEnd() - 1)->value;
}

// One step at a time down to the last segment, so a path of any length needs no deeper stack.
Status setFrom(rapidjson::Value& root, const std::vector<pathSegment>& segs, rapidjson::Value&& value,
               JSONAllocator& allocator) {
  rapidjson::Value* object = &root;
  for (std::size_t at = 0; at < segs.size(); ++at) {
    const auto& seg = segs[at];
    const bool last = at + 1 == segs.size();

    // A negative index marks a plain name without `[n]`.
    if (seg.idx >= 0) {
      auto* existing = findMember(*object, seg.key);
      if (existing && !existing->IsNull() && !existing->IsArray())
        return failf("conflicting --set: {} is not an array", seg.key);
      // Checked before the cast and the growth below. Index 10000 still passes and gives an array
      // of 10001 elements.
      if (seg.idx > kMaxPathIndex)
        return failf("array index {} of {} is above the limit of {}", seg.idx, seg.key, kMaxPathIndex);
      rapidjson::Value& slot = memberSlot(*object, seg.key, allocator);
      if (!slot.IsArray()) slot.SetArray();
      // For index 2 in an empty array, `want` is 3: three nulls are added and the third is used,
      // leaving the first two null.
      auto want = static_cast<rapidjson::SizeType>(seg.idx + 1);
      while (slot.Size() < want) slot.PushBack(rapidjson::Value(), allocator);
      rapidjson::Value& element = slot[static_cast<rapidjson::SizeType>(seg.idx)];
      if (last) {
        // Replaces whatever the element held; only containers on the way are checked for type.
        element = std::move(value);
        return {};
      }
      if (element.IsNull()) element.SetObject();
      if (!element.IsObject()) return failf("conflicting --set: {}[{}] is not an object", seg.key, seg.idx);
      object = &element;
      continue;
    }

    if (last) {
      memberSlot(*object, seg.key, allocator) = std::move(value);
      return {};
    }
    auto* existing = findMember(*object, seg.key);
    if (existing && !existing->IsNull() && !existing->IsObject())
      return failf("conflicting --set: {} is not an object", seg.key);
    rapidjson::Value& slot = memberSlot(*object, seg.key, allocator);
    if (slot.IsNull()) slot.SetObject();
    object = &slot;
  }
  // Reached only when `segs` is empty: nothing is written and the call succeeds.
  return {};
}

}  // namespace

Status setNestedSegs(rapidjson::Value& object, const std::vector<pathSegment>& segments,
                     rapidjson::Value&& value, JSONAllocator& allocator) {
  // RapidJSON's AddMember requires an object, so any other root has to be refused before the walk.
  if (!object.IsObject()) return fail("conflicting --set: the document is not an object");
  return setFrom(object, segments, std::move(value), allocator);
}

Status setNestedPath(rapidjson::Value& object, std::string_view path, rapidjson::Value&& value,
                     JSONAllocator& allocator) {
  return setNestedSegs(object, parsePath(path), std::move(value), allocator);
}

}  // namespace ferno::runtime
