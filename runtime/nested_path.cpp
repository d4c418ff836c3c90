#include "runtime/nested_path.h"

#include <charconv>

#include "support/json_value.h"

namespace ferno::runtime {
namespace {

// A base-10 signed 64-bit integer with an optional sign and nothing else around it.
bool parseDecimalIndex(std::string_view text, int64_t& out) {
  if (text.empty()) return false;
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if (negative) {
    if (magnitude > static_cast<uint64_t>(INT64_MAX) + 1) return false;
    out = magnitude == static_cast<uint64_t>(INT64_MAX) + 1 ? INT64_MIN : -static_cast<int64_t>(magnitude);
  } else {
    if (magnitude > static_cast<uint64_t>(INT64_MAX)) return false;
    out = static_cast<int64_t>(magnitude);
  }
  return true;
}

pathSegment parsePart(std::string_view part) {
  auto open = part.find('[');
  if (open != std::string_view::npos && part.size() >= 2 && part.back() == ']' && open < part.size() - 1) {
    int64_t idx = 0;
    if (parseDecimalIndex(part.substr(open + 1, part.size() - open - 2), idx))
      return {std::string(part.substr(0, open)), idx};
  }
  return {std::string(part), -1};
}

// The last member named `key` (a decoded map keeps the last of duplicates), or nullptr.
rapidjson::Value* findMember(rapidjson::Value& object, const std::string& key) {
  rapidjson::Value* found = nullptr;
  for (auto& m : object.GetObject())
    if (m.name.GetStringLength() == key.size() && std::string_view(m.name.GetString(), key.size()) == key)
      found = &m.value;
  return found;
}

const rapidjson::Value* findMember(const rapidjson::Value& object, const std::string& key) {
  return findMember(const_cast<rapidjson::Value&>(object), key);
}

// The member `key` of `object`, added as null when absent.
rapidjson::Value& memberSlot(rapidjson::Value& object, const std::string& key, JSONAllocator& allocator) {
  if (auto* existing = findMember(object, key)) return *existing;
  object.AddMember(jsonString(key, allocator),
                   rapidjson::Value(), allocator);
  return (object.MemberEnd() - 1)->value;
}

// One step at a time down to the last segment, so a path of any length needs no deeper stack.
Status setFrom(rapidjson::Value& root, const std::vector<pathSegment>& segs, rapidjson::Value&& value,
               JSONAllocator& allocator) {
  rapidjson::Value* object = &root;
  for (std::size_t at = 0; at < segs.size(); ++at) {
    const auto& seg = segs[at];
    const bool last = at + 1 == segs.size();

    if (seg.idx >= 0) {
      auto* existing = findMember(*object, seg.key);
      if (existing && !existing->IsNull() && !existing->IsArray())
        return failf("conflicting --set: {} is not an array", seg.key);
      if (seg.idx > kMaxPathIndex)
        return failf("array index {} of {} is above the limit of {}", seg.idx, seg.key, kMaxPathIndex);
      rapidjson::Value& slot = memberSlot(*object, seg.key, allocator);
      if (!slot.IsArray()) slot.SetArray();
      auto want = static_cast<rapidjson::SizeType>(seg.idx + 1);
      while (slot.Size() < want) slot.PushBack(rapidjson::Value(), allocator);
      rapidjson::Value& element = slot[static_cast<rapidjson::SizeType>(seg.idx)];
      if (last) {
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
  return {};
}

}  // namespace

std::vector<pathSegment> parsePath(std::string_view path) {
  std::vector<pathSegment> segs;
  size_t start = 0;
  while (true) {
    auto dot = path.find('.', start);
    segs.push_back(parsePart(path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start)));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return segs;
}

Status setNestedSegs(rapidjson::Value& object, const std::vector<pathSegment>& segments,
                     rapidjson::Value&& value, JSONAllocator& allocator) {
  if (!object.IsObject()) return fail("conflicting --set: the document is not an object");
  return setFrom(object, segments, std::move(value), allocator);
}

Status setNestedPath(rapidjson::Value& object, std::string_view path, rapidjson::Value&& value,
                     JSONAllocator& allocator) {
  return setNestedSegs(object, parsePath(path), std::move(value), allocator);
}

const rapidjson::Value* getNestedSegs(const rapidjson::Value& value, const std::vector<pathSegment>& segments) {
  const rapidjson::Value* current = &value;
  for (const auto& seg : segments) {
    if (!current->IsObject()) return nullptr;
    current = findMember(*current, seg.key);
    if (!current) return nullptr;
    if (seg.idx >= 0) {
      if (!current->IsArray() || static_cast<uint64_t>(seg.idx) >= current->Size()) return nullptr;
      current = &(*current)[static_cast<rapidjson::SizeType>(seg.idx)];
    }
  }
  return current;
}

const rapidjson::Value* getNestedPath(const rapidjson::Value& value, std::string_view path) {
  if (path.empty()) return &value;
  return getNestedSegs(value, parsePath(path));
}

}  // namespace ferno::runtime
