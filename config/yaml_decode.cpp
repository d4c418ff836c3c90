/*
 * Converts parsed YAML nodes to strings, booleans, integers, lists and string maps, and throws
 * YamlTypeError when a node does not fit. Each reader first returns its zero value for an absent
 * node, then checks the kind, then converts the scalar's text. The error starts with the line, the
 * kind found and the wanted type; readField adds the key as the exception passes through it, and
 * compose rebuilds the message.
 */
#include "config/yaml_decode.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "support/quote.h"
#include "support/text.h"

namespace ferno::config::yamldecode {
namespace {

std::string kindName(const YamlNode& node) {
  switch (node.kind) {
    case YamlNode::Kind::Mapping: return "!!map";
    case YamlNode::Kind::Sequence: return "!!seq";
    case YamlNode::Kind::Null: return "!!null";
    // A scalar is reported as !!str whatever its text looks like, so 12x read as an integer gives
    // "cannot unmarshal !!str into int64".
    default: return "!!str";
  }
}

[[noreturn]] void mismatch(const YamlNode& node, std::string_view into) {
  // Nodes count lines from 0, messages from 1.
  throw YamlTypeError(node.line + 1, kindName(node), std::string(into));
}

bool allLower(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}
bool allUpper(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// y/n, yes/no, true/false and on/off, each all lower case, all upper case or capitalised.
std::optional<bool> boolOf(std::string_view s) {
  // allLower and allUpper hold for empty text, so a lone capital such as Y passes with nothing
  // after it. yes, Yes and YES pass too, but yEs does not.
  const bool oneCase =
      allLower(s) || (!s.empty() && allUpper(s.substr(0, 1)) && (allLower(s.substr(1)) || allUpper(s.substr(1))));
  if (s.empty() || !oneCase) return std::nullopt;
  const std::string lower = toLower(s);
  for (auto [yes, no] : {std::pair{"y", "n"}, {"yes", "no"}, {"true", "false"}, {"on", "off"}}) {
    if (lower == yes) return true;
    if (lower == no) return false;
  }
  return std::nullopt;
}

// A whole number with an optional sign, in decimal, in hexadecimal after 0x or in octal after a
// leading 0, and nothing after it but white space.
std::optional<std::int64_t> int64Of(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  // from_chars accepts no base prefix, so it is removed first: 0x1F becomes 1F in base 16, and 010
  // becomes 10 in base 8, which is 8. 08 fails, as 8 is no octal digit. A lone 0 stays decimal,
  // since removing it would leave no digits.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  } else if (s.size() > 1 && s[0] == '0') {
    base = 8;
    s.remove_prefix(1);
  }
  std::uint64_t magnitude = 0;
  // With an unsigned target from_chars takes no sign, so a second one, as in --5, is refused.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
  if (ec != std::errc() || end == s.data()) return std::nullopt;
  if (!std::all_of(end, s.data() + s.size(), [](char c) { return std::string_view(" \t\n\v\f\r").find(c) != std::string_view::npos; }))
    return std::nullopt;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // The negative range reaches one further: 9223372036854775808 is accepted only with a minus
  // sign.
  if (magnitude > kMax + (negative ? 1 : 0)) return std::nullopt;
  if (!negative) return static_cast<std::int64_t>(magnitude);
  // The magnitude kMax + 1 has no positive int64 to negate, so the minimum is returned directly.
  return magnitude == kMax + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
}

}  // namespace

YamlTypeError::YamlTypeError(int line, std::string found, std::string into)
    : line_(line), found_(std::move(found)), into_(std::move(into)) {
  compose();
}

void YamlTypeError::nameKey(std::string_view key) {
  // Nested readField calls see the exception from the inside out, so the first key to arrive is
  // the innermost one.
  if (!key_.empty()) return;
  key_ = key;
  compose();
}

void YamlTypeError::compose() {
  // The text is built here rather than in what(), which is noexcept and returns a pointer into
  // text_. A later nameKey may replace that text, so such a pointer should not be kept across it.
  std::string keyPart = key_.empty() ? std::string() : fmt::format("key {}: ", quote(key_));
  text_ = fmt::format("yaml: line {}: {}cannot unmarshal {} into {}", line_, keyPart, found_, into_);
}

bool absent(const YamlNode& node) { return !node.isDefined() || node.isNull(); }

void requireMapping(const YamlNode& node, std::string_view into) {
  if (absent(node) || node.isMapping()) return;
  mismatch(node, into);
}

void requireSequence(const YamlNode& node, std::string_view into) {
  if (absent(node) || node.isSequence()) return;
  mismatch(node, into);
}

const YamlNode& field(const YamlNode& mapping, const char* key) { return mapping[key]; }

std::string readString(const YamlNode& node) {
  if (absent(node)) return {};
  if (!node.isScalar()) mismatch(node, "string");
  // Any scalar is taken as written: 007 and true arrive as that text.
  return node.scalar;
}

bool readBool(const YamlNode& node) {
  if (absent(node)) return false;
  const std::optional<bool> value = node.isScalar() ? boolOf(node.scalar) : std::nullopt;
  if (!value) mismatch(node, "bool");
  return *value;
}

std::int64_t readInt64(const YamlNode& node) {
  if (absent(node)) return 0;
  const std::optional<std::int64_t> value = node.isScalar() ? int64Of(node.scalar) : std::nullopt;
  if (!value) mismatch(node, "int64");
  return *value;
}

std::vector<std::string> readStrings(const YamlNode& node) {
  std::vector<std::string> out;
  if (absent(node)) return out;
  requireSequence(node, "[]string");
  // A null item becomes an empty string instead of being dropped, so later items keep their
  // positions.
  for (const YamlNode* item : node.items) out.push_back(readString(*item));
  return out;
}

std::map<std::string, std::string> readStringMap(const YamlNode& node) {
  std::map<std::string, std::string> out;
  if (absent(node)) return out;
  if (!node.isMapping()) mismatch(node, "map[string]string");
  // A repeated key keeps its last value, whereas a lookup through field finds the first. A null
  // key or value reads as an empty string.
  for (const auto& [key, value] : node.members) out[readString(*key)] = readString(*value);
  return out;
}

}  // namespace ferno::config::yamldecode
