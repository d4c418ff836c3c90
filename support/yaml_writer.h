#pragma once
// YAML output: scalar quoting and a block-style writer for generic JSON values.
#include <memory>
#include <string>
#include <string_view>
#include <rapidjson/fwd.h>

#include "support/json_string_pieces.h"
#include "support/out_stream.h"
#include "support/palette.h"

namespace ferno {

// `s` as a one-line YAML scalar that reads back as the same string: plain where that is safe
// (gw.internal, abc123), single-quoted when only its characters need it ('a: b'), double-quoted with
// escapes when it would read as another type ("true", "123", "null", "") or holds line breaks, control
// characters or other non-printable characters. Usable as a mapping key or value in block style.
std::string yamlScalar(std::string_view s);

// Appends `v` as one YAML document in block style with two spaces of indentation: mapping keys in
// natural order (naturalLess, the last of duplicate keys winning), sequences inside a mapping
// indented under their key, numbers by formatShortestG, true/false/null, {} and [] for empty
// collections, strings with line breaks in literal block style. No document markers; ends with a
// line break.
void appendYAML(std::string& out, const rapidjson::Value& v);

// The same document written to `out` as it is produced; false when the stream failed.
// With a palette, keys and scalars are coloured by kind.
bool writeYAML(OutStream& out, const rapidjson::Value& v, const Palette* palette = nullptr);

class YamlEmitter;

// A top-level sequence written one item at a time, exactly as writeYAML writes an array document,
// for documents too large to hold decoded at once: item() for each element in order, then finish().
class YamlSequenceWriter {
 public:
  explicit YamlSequenceWriter(OutStream& out, const Palette* palette = nullptr);
  ~YamlSequenceWriter();
  void item(const rapidjson::Value& v);
  // Writes "[]" when there was no item; false when the stream failed.
  bool finish();

 private:
  std::string buffer_;
  // One for all items: what it learns from one item (the order of its keys) serves the next.
  std::unique_ptr<YamlEmitter> emitter_;
  bool empty_ = true;
};

// A top-level mapping written one member at a time, exactly as writeYAML writes an object document
// with these members in this order (the caller puts them in natural order, repeated keys removed):
// key() then value(), or key(), beginSequence() and item() for each element of a member that is a
// sequence; then finish(). There must be at least one member.
class YamlMappingWriter {
 public:
  explicit YamlMappingWriter(OutStream& out, const Palette* palette = nullptr);
  ~YamlMappingWriter();
  void key(std::string_view k);
  void value(const rapidjson::Value& v);
  // The member's value is the string this JSON string literal holds (quotes included, as it stands
  // in a JSON text that decodes), written as value() writes it without decoding it whole: decoded
  // in pieces of about `pieceBytes` of the literal, twice.
  void stringLiteral(std::string_view literal, std::size_t pieceBytes = kJsonStringPieceBytes);
  // The member's value is the sequence of the items that follow; `empty` when it has none.
  void beginSequence(bool empty);
  void item(const rapidjson::Value& v);
  // False when the stream failed.
  bool finish();

 private:
  std::string buffer_;
  std::unique_ptr<YamlEmitter> emitter_;
};

}  // namespace ferno
