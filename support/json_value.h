#pragma once
// Decoding JSON documents into generic values, and reading those values.
#include <functional>
#include <memory>
#include <span>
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

// A JSON text checked once as decodeJSON checks it and split into parts that are decoded one at a
// time, so that a list answer of tens of megabytes is never held decoded at once: the elements of a
// top-level array; or the members of a top-level object, with the elements of each member that is
// an array. The text must outlive this value.
class JsonParts {
 public:
  struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
  };
  struct Member {
    std::string key;  // decoded
    Span value;
    bool isArray = false;
    std::size_t first = 0;  // an array's elements are elements()[first, last)
    std::size_t last = 0;
  };
  enum class Kind { Array, Object, Other };

  // Fails as decodeJSON does, with the same error.
  static Result<JsonParts> open(std::string_view text);
  // The same by the decoder's own pass alone, which open() takes for every text its quick pass
  // declines (see quickJsonLayout); the two give the same parts.
  static Result<JsonParts> openExact(std::string_view text);

  JsonParts();
  ~JsonParts();
  JsonParts(JsonParts&&) noexcept;
  JsonParts& operator=(JsonParts&&) noexcept;

  Kind kind() const { return kind_; }
  // The elements of a top-level array, or of the members that are arrays, as runs of neighbouring
  // elements (for forEachElement).
  const std::vector<Span>& elements() const { return spans_; }
  // The members of a top-level object in document order, repeated keys included.
  const std::vector<Member>& members() const { return members_; }
  // The members as a map holds them: ascending byte order of their keys, the last of repeated keys.
  std::vector<const Member*> sortedMembers() const;
  // The member `key` (the last one when it repeats); nullptr when there is none.
  const Member* findMember(std::string_view key) const;
  // The whole document.
  Span whole() const { return {0, input().size()}; }
  // The text of a part (as checked, so that it decodes: with invalid UTF-8 already replaced).
  std::string_view text(const Span& span) const { return input().substr(span.begin, span.end - span.begin); }

  // The elements of a member that is an array.
  std::span<const Span> elementsOf(const Member& m) const {
    return std::span<const Span>(spans_).subspan(m.first, m.last - m.first);
  }

  // Decodes each span in turn (into one pool, reused for every part) and calls `each` with its value,
  // which lives only for that call.
  void forEach(std::span<const Span> spans, const std::function<void(const rapidjson::Value&)>& each) const {
    decodeEach(spans, false, each);
  }
  // The same for runs of elements (elements(), elementsOf()): `each` is called for every element.
  void forEachElement(std::span<const Span> runs, const std::function<void(const rapidjson::Value&)>& each) const {
    decodeEach(runs, true, each);
  }

 private:
  std::string_view input() const { return fixed_ ? std::string_view(*fixed_) : text_; }
  void decodeEach(std::span<const Span> spans, bool runs, const std::function<void(const rapidjson::Value&)>& each) const;

  std::string_view text_;
  std::optional<std::string> fixed_;  // the text with invalid UTF-8 replaced, when it had any
  Kind kind_ = Kind::Other;
  std::vector<Span> spans_;
  std::vector<Member> members_;
  bool shallow_ = false;  // nested no deeper than the reader's recursive mode is used for
  struct Decoder;
  mutable std::unique_ptr<Decoder> decoder_;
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
