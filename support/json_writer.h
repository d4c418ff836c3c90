#pragma once
// Streaming JSON writer for records with a fixed member order, compact or indented by two spaces.
//
// Strings are escaped as people and agents expect them from this program: quote and backslash with a
// backslash; \b \f \n \r \t by name; other control characters as \u00XX; "<", ">" and "&" as \u003c,
// \u003e and \u0026; U+2028 and U+2029 as \u2028 and \u2029; each invalid UTF-8 byte as \ufffd. Other
// characters are written as they are. Numbers follow formatJSONNumber. Empty objects and arrays are
// written as {} and [] in both styles.
//
//   JsonWriter w(JsonStyle::Indented);
//   w.beginObject().key("error").beginObject().key("code").string("general").endObject().endObject();
//   w.newline();  // w.str() == "{\n  \"error\": {\n    \"code\": \"general\"\n  }\n}\n"
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include <rapidjson/fwd.h>

#include "support/error.h"
#include "support/out_stream.h"
#include "support/palette.h"

namespace ferno {

enum class JsonStyle { Compact, Indented };

// How numbers of a generic value are written.
enum class JsonNumbers {
  Float64,       // every number as its 64-bit floating-point value (1.0 -> 1, 2^53+1 -> 9007199254740992)
  KeepIntegers,  // numbers parsed as integers keep their integer text; the others as Float64
};

// Appends `s` as a quoted JSON string with the escapes described above.
void appendJSONString(std::string& out, std::string_view s);
// The same without the quotes.
void appendJSONStringContent(std::string& out, std::string_view s);

class JsonWriter {
 public:
  explicit JsonWriter(JsonStyle style = JsonStyle::Indented);
  // Writes into `sink` as the text grows (in chunks; call flush() at the end) instead of keeping it.
  JsonWriter(JsonStyle style, OutStream& sink);

  // Colours keys and values by kind from here on; nullptr (the default) writes plain text.
  JsonWriter& colour(const Palette* palette) {
    palette_ = palette;
    return *this;
  }

  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  // The next member's key; must be followed by exactly one value.
  JsonWriter& key(std::string_view k);

  JsonWriter& string(std::string_view s);
  // The string a JSON string literal (quotes included, as it stands in a JSON text that decodes:
  // valid UTF-8, every escape whole) holds, written as string() writes it, without decoding it
  // whole first.
  JsonWriter& stringLiteral(std::string_view literal);
  JsonWriter& integer(std::int64_t v);
  JsonWriter& unsignedInteger(std::uint64_t v);
  JsonWriter& number(double v);
  // A number written as the given literal text, which must be a valid JSON number ("1.50", "-0").
  JsonWriter& numberLiteral(std::string_view literal);
  JsonWriter& boolean(bool v);
  JsonWriter& null();

  // A JSON text embedded as one value, laid out in this writer's style with its member order, its
  // duplicate keys and its number literals kept; strings are re-escaped. An invalid or empty text
  // fails and writes nothing.
  Status raw(std::string_view json);

  // A generic value: object members in ascending byte order of their keys, the last of duplicate
  // keys winning; numbers as `numbers` says.
  JsonWriter& value(const rapidjson::Value& v, JsonNumbers numbers = JsonNumbers::Float64);

  // A line break after the document.
  JsonWriter& newline();

  const std::string& str() const { return out_; }
  std::string take();
  // Sends what is buffered to the sink (no-op without one); false when the sink failed.
  bool flush();

 private:
  struct Frame {
    bool isObject;
    bool empty;
  };
  void beforeValue();
  void open(char c, bool isObject);
  void close(char c);
  void indent();
  void maybeFlush();
  void genericValue(const rapidjson::Value& v, JsonNumbers numbers);
  void plainValue(const rapidjson::Value& v, JsonNumbers numbers);
  // `text` as it is, or a JSON string of `s`, in the palette's `colour` when there is a palette.
  void paint(std::string_view Palette::*colour, std::string_view text);
  void paintString(std::string_view Palette::*colour, std::string_view s);

  // What plainValue walks with, kept from value to value so that a list costs no allocation per
  // element: the open containers, and the sorted members of the open objects, innermost last.
  struct Open {
    const rapidjson::Value* container;
    std::size_t members;  // an object's sorted members start here in sorted_
    std::size_t count;    // how many children
    std::size_t next;
  };
  std::vector<Open> open_;
  std::string piece_;  // a decoded piece of a string literal
  std::vector<const rapidjson::GenericMember<rapidjson::UTF8<char>, rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>>*>
      sorted_;

  JsonStyle style_;
  OutStream* sink_ = nullptr;
  std::string out_;
  std::vector<Frame> stack_;
  bool afterKey_ = false;
  const Palette* palette_ = nullptr;
};

// The whole text of `v` in the given style (no final line break).
std::string toJSON(const rapidjson::Value& v, JsonStyle style = JsonStyle::Compact,
                   JsonNumbers numbers = JsonNumbers::Float64);

}  // namespace ferno
