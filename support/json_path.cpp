/*
 * Splits dotted paths and follows them through JSON values, one member and optional index at a
 * time. Lookups by text split and walk in one pass, stopping at the first missing step; parsed
 * segments can be walked again without splitting. Both ways go through the same step function, so
 * they agree on what is missing.
 */
#include "support/json_path.h"

#include "support/json_value.h"
#include "support/number_parse.h"

namespace ferno {
namespace {

// A step before its key is copied, so a read copies no key.
struct StepView {
  std::string_view key;
  std::int64_t idx = -1;
};

StepView parseStep(std::string_view part) {
  auto open = part.find('[');
  // For "a[12]", open is 1 and the size 5, so the two characters from position 2 give index 12 and
  // the key is "a". In "a[x]" the number fails to parse and the whole part stays the key.
  if (open != std::string_view::npos && part.size() >= 2 && part.back() == ']' && open < part.size() - 1) {
    if (auto idx = parseInt64(part.substr(open + 1, part.size() - open - 2))) return {part.substr(0, open), *idx};
  }
  return {part, -1};
}

// One step of every walk: the member `key` of an object, then its element `idx` when idx >= 0.
const rapidjson::Value* step(const rapidjson::Value& value, std::string_view key, std::int64_t idx) {
  const rapidjson::Value* member = findMember(value, key);
  if (!member || idx < 0) return member;
  // idx is not negative here, so the unsigned cast keeps its value.
  if (!member->IsArray() || static_cast<std::uint64_t>(idx) >= member->Size()) return nullptr;
  return &(*member)[static_cast<rapidjson::SizeType>(idx)];
}

// Calls `visit` with every dot-separated part of `path`, in order, until it returns false.
template <class Visit>
void forEachPart(std::string_view path, Visit&& visit) {
  for (;;) {
    auto dot = path.find('.');
    // Without a dot, substr takes all that is left; "a." still visits a last, empty part.
    if (!visit(path.substr(0, dot)) || dot == std::string_view::npos) return;
    path.remove_prefix(dot + 1);
  }
}

template <class StepOf>
const rapidjson::Value* walk(const rapidjson::Value& value, std::string_view path, StepOf stepOf) {
  const rapidjson::Value* current = &value;
  forEachPart(path, [&](std::string_view part) {
    const StepView s = stepOf(part);
    current = step(*current, s.key, s.idx);
    return current != nullptr;
  });
  return current;
}

}  // namespace

std::vector<pathSegment> parsePath(std::string_view path) {
  std::vector<pathSegment> segments;
  forEachPart(path, [&](std::string_view part) {
    const StepView s = parseStep(part);
    segments.push_back({std::string(s.key), s.idx});
    return true;
  });
  return segments;
}

const rapidjson::Value* getNestedSegs(const rapidjson::Value& value, std::span<const pathSegment> segments) {
  const rapidjson::Value* current = &value;
  for (const auto& s : segments)
    if (current = step(*current, s.key, s.idx); !current) return nullptr;
  return current;
}

const rapidjson::Value* getNestedPath(const rapidjson::Value& value, std::string_view path) {
  // Without this, the walk would look up a member named "", since an empty path still has one
  // part.
  if (path.empty()) return &value;
  return walk(value, path, parseStep);
}

const rapidjson::Value* getMemberPath(const rapidjson::Value& value, std::string_view path) {
  return walk(value, path, [](std::string_view part) { return StepView{part, -1}; });
}

}  // namespace ferno
