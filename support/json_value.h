#pragma once
// Decoding JSON documents into generic values, and reading those values.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include "support/error.h"

namespace ferno {

// Decodes exactly one JSON document (surrounding white space allowed) with exact floating-point
// conversion. The decoded strings are valid UTF-8: each invalid byte and each unpaired surrogate
// escape (\ud800) becomes U+FFFD. Fails for invalid text, for a second document after the first, for
// an empty or blank text and for nesting deeper than 10000 levels. The error text is
// "invalid JSON: <reason> at offset <n>".
Result<rapidjson::Document> decodeJSON(std::string_view text);

// The elements of a JSON text whose top level is an array, decoded one at a time so that only one
// element's values are held at once (list answers can be tens of megabytes). The text must outlive
// this value.
class JsonArrayElements {
 public:
  // Checks the whole text as decodeJSON does, failing with the same error; nullopt, without checking,
  // when the first non-blank character is not '['.
  static Result<std::optional<JsonArrayElements>> open(std::string_view text);

  // Calls `each` with every element in order.
  void forEach(const std::function<void(const rapidjson::Value&)>& each) const;

 private:
  std::string_view text_;
  std::optional<std::string> fixed_;  // the text with invalid UTF-8 replaced, when it had any
  std::vector<std::pair<std::size_t, std::size_t>> spans_;  // each element's [begin, end) in the text
  bool shallow_ = false;  // nested no deeper than the reader's recursive mode is used for
};

// The members of an object as a map would hold them: in ascending byte order of their keys, the last
// of duplicate keys winning. Empty for a value that is not an object.
std::vector<const rapidjson::Value::Member*> sortedMembers(const rapidjson::Value& object);
// The same, appended to `out` (which keeps what it held before).
void appendSortedMembers(const rapidjson::Value& object, std::vector<const rapidjson::Value::Member*>& out);

// The member `key` of an object (the last one when the key repeats); nullptr when the value is not an
// object or has no such member.
const rapidjson::Value* findMember(const rapidjson::Value& object, std::string_view key);

// The values of a document in writing order: depth first, object members as sortedMembers gives
// them. The open objects and arrays are kept on an explicit stack, so that nesting as deep as the
// sender chose needs no deeper call stack. Each object and array comes twice: when it opens and,
// with `close` set, after its last child.
//
//   SortedWalk walk(doc);
//   for (SortedWalk::Step s; walk.next(s);) ...
class SortedWalk {
 public:
  struct Step {
    const rapidjson::Value* value = nullptr;
    const rapidjson::Value* name = nullptr;  // the member name, when `value` is an object member
    bool first = false;                      // the first child of its container, or the root
    bool close = false;                      // the end of the object or array `value`
  };

  explicit SortedWalk(const rapidjson::Value& root) : pending_(&root) {}
  // The next step; false when the walk is over.
  bool next(Step& step);

 private:
  struct Open {
    const rapidjson::Value* container;
    std::size_t members;  // an object's sorted members start here in members_
    std::size_t count;    // how many children
    std::size_t next = 0;
  };
  std::vector<Open> open_;
  // The sorted members of every open object, innermost last: one buffer for the whole walk, so
  // that an object costs no allocation of its own.
  std::vector<const rapidjson::Value::Member*> members_;
  const rapidjson::Value* pending_;  // the value the next step gives, when chosen already
  const rapidjson::Value* pendingName_ = nullptr;
  bool pendingFirst_ = true;
};

// The first number in `value` (itself included, in document order) that JSON text cannot carry: NaN
// or an infinity. nullptr when there is none.
const rapidjson::Value* firstNonFiniteNumber(const rapidjson::Value& value);

// A string value holding a copy of `text`. (An empty view may have no data pointer, which RapidJSON
// must not be given.)
inline rapidjson::Value jsonString(std::string_view text, rapidjson::Document::AllocatorType& allocator) {
  return rapidjson::Value(text.empty() ? "" : text.data(), static_cast<rapidjson::SizeType>(text.size()), allocator);
}

// A string value's text.
inline std::string_view stringOf(const rapidjson::Value& v) {
  return std::string_view(v.GetString(), v.GetStringLength());
}

}  // namespace ferno
