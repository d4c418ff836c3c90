/*
 * Turns a string into the text of a YAML scalar, bare where the rules allow it and in double
 * quotes otherwise. needsQuotes looks at the characters first, then at the start and end, and last
 * at whether the whole text reads as another type. The last check matters because
 * YamlDocument::parse makes a bare null a Null node, which readString would return as an empty
 * string.
 */
#include "config/yaml_scalar.h"

#include <cstdint>
#include <regex>
#include <utility>

#include <fmt/format.h>

namespace ferno::config {
namespace {

// Valid UTF-8 without code points that YAML treats as line breaks or forbids in plain text.
bool plainSafeText(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<std::uint8_t>(s[i]);
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7F) return false;
      ++i;
      continue;
    }
    // C0 and C1 can begin only overlong forms, so two-byte leads start at C2. need counts the
    // bytes that follow, and i + need must still be an index inside the text.
    std::size_t need = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : 0;
    if (need == 0 || c > 0xF4 || i + need >= s.size()) return false;
    char32_t r = c & (0x3F >> need);
    for (std::size_t k = 1; k <= need; ++k) {
      auto b = static_cast<std::uint8_t>(s[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      r = (r << 6) | (b & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (r < kMin[need] || r > 0x10FFFF || (r >= 0xD800 && r <= 0xDFFF)) return false;
    if (r == 0x85 || r == 0x2028 || r == 0x2029 || r == 0xFEFF || (r >= 0x80 && r < 0xA0)) return false;
    i += need + 1;
  }
  return true;
}

// Words and number forms that YAML 1.1 or 1.2 readers resolve to something other than a string.
bool resolvesToNonString(const std::string& s) {
  static const std::regex kSpecial(
      "~|null|Null|NULL|"
      "y|Y|yes|Yes|YES|n|N|no|No|NO|true|True|TRUE|false|False|FALSE|on|On|ON|off|Off|OFF|"
      "<<|=|"
      "[-+]?\\.(inf|Inf|INF)|\\.(nan|NaN|NAN)");
  static const std::regex kNumber(
      "[-+]?("
      "0b[01_]+|0o?[0-7_]+|0x[0-9a-fA-F_]+|[0-9][0-9_]*(:[0-5]?[0-9])*(\\.[0-9_.]*)?([eE][-+]?[0-9]+)?|"
      "\\.[0-9][0-9_.]*([eE][-+]?[0-9]+)?"
      ")");
  static const std::regex kTimestamp("[0-9]{4}-[0-9]{1,2}-[0-9]{1,2}([Tt \\t].*)?");
  // regex_match must cover the whole text: 12:30 (a base-60 number in YAML 1.1), 1_000 and 1.2.3
  // are quoted, while v1.2 stays bare.
  return std::regex_match(s, kSpecial) || std::regex_match(s, kNumber) || std::regex_match(s, kTimestamp);
}

bool needsQuotes(std::string_view s) {
  if (s.empty()) return true;
  if (!plainSafeText(s)) return true;
  if (s.front() == ' ' || s.back() == ' ') return true;
  const char first = s.front();
  // plainSafeText has already turned away tabs and line breaks, so a space is the only separator
  // left to test. "-x" may stay bare, but "-" and "- x" would read as a sequence item.
  const bool nextIsSpace = s.size() == 1 || s[1] == ' ';
  switch (first) {
    case '-': case '?': case ':':
      if (nextIsSpace) return true;
      break;
    case ',': case '[': case ']': case '{': case '}': case '#': case '&': case '*': case '!':
    case '|': case '>': case '\'': case '"': case '%': case '@': case '`':
      return true;
    default:
      break;
  }
  // Document markers: "---" gets through the switch above because its second character is not a
  // space.
  if (s.starts_with("---") || s.starts_with("...")) return true;
  if (s.back() == ':') return true;
  // "a: b" would read as a mapping and " #" would start a comment; a:b and a#b stay bare.
  if (s.find(": ") != std::string_view::npos || s.find(" #") != std::string_view::npos) return true;
  return resolvesToNonString(std::string(s));
}

std::string doubleQuoted(std::string_view s) {
  // Code points that a reader would take as line breaks or a byte-order mark, even when quoted.
  static constexpr std::pair<std::string_view, std::string_view> kBreaks[] = {
      {"\u0085", "\\N"}, {"\u2028", "\\L"}, {"\u2029", "\\P"}, {"\uFEFF", "\\uFEFF"}};
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size(); ++i) {
    bool replaced = false;
    // These marks span several bytes, so they are matched before the switch on single bytes. i
    // moves to the last byte of the mark and the loop steps past it: for U+2028 (E2 80 A8) it
    // grows by 2, then by 1. YamlDocument::parse refuses U+0085, U+2028 and U+2029 when they are
    // raw.
    for (const auto& [raw, escaped] : kBreaks) {
      if (s.substr(i).starts_with(raw)) {
        out += escaped;
        i += raw.size() - 1;
        replaced = true;
        break;
      }
    }
    if (replaced) continue;
    const char ch = s[i];
    // Where char is signed, bytes from 0x80 up would be negative and pass the c < 0x20 test, so
    // UTF-8 text would be escaped byte by byte.
    const auto c = static_cast<std::uint8_t>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case 0: out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7F) out += fmt::format("\\x{:02X}", c);
        else out += ch;
    }
  }
  out += '"';
  return out;
}

}  // namespace

std::string yamlScalar(std::string_view s) { return needsQuotes(s) ? doubleQuoted(s) : std::string(s); }

}  // namespace ferno::config
