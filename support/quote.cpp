#include "support/quote.h"

#include <fmt/format.h>

#include "support/utf8.h"

namespace ferno {
namespace {

// The code point at s[i] and its length, or -1 (length 1) for a byte that starts no valid UTF-8
// sequence (a U+FFFD written out in the text decodes as itself, three bytes long).
std::pair<long, size_t> decodeRune(std::string_view s, size_t i) {
  const utf8::Decoded d = utf8::decode(s, i);
  if (d.rune == utf8::kRuneError && d.size == 1) return {-1, 1};
  return {static_cast<long>(d.rune), d.size};
}

// C0 controls, DEL and the C1 controls.
bool control(long cp) { return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F); }

bool printable(long cp) {
  if (control(cp)) return false;
  if (cp == 0xAD || cp == 0x2028 || cp == 0x2029 || cp == 0xFEFF) return false;
  if (cp >= 0xE000 && cp <= 0xF8FF) return false;  // private use
  if ((cp & 0xFFFE) == 0xFFFE) return false;       // non-characters
  return true;
}

// The backslash form of a character that is not shown as itself.
void appendEscape(std::string& out, long cp) {
  switch (cp) {
    case '\a': out += "\\a"; break;
    case '\b': out += "\\b"; break;
    case '\f': out += "\\f"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    case '\v': out += "\\v"; break;
    default:
      if (cp < 0x80) {
        out += fmt::format("\\x{:02x}", cp);
      } else if (cp < 0x10000) {
        out += fmt::format("\\u{:04x}", cp);
      } else {
        out += fmt::format("\\U{:08x}", cp);
      }
  }
}

void appendInvalidByte(std::string& out, char byte) {
  out += fmt::format("\\x{:02x}", static_cast<unsigned char>(byte));
}

}  // namespace

std::string quote(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out.push_back('"');
  for (size_t i = 0; i < s.size();) {
    auto [cp, len] = decodeRune(s, i);
    if (cp < 0) {
      appendInvalidByte(out, s[i]);
      i += 1;
      continue;
    }
    if (cp == '"' || cp == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(cp));
    } else if (printable(cp)) {
      out.append(s.substr(i, len));
    } else {
      appendEscape(out, cp);
    }
    i += len;
  }
  out.push_back('"');
  return out;
}

void appendTerminalSafe(std::string& out, std::string_view s, LineBreaks lineBreaks) {
  // A carriage return right before a line feed moves nothing that the line feed does not move anyway.
  auto kept = [&](long cp, size_t i) {
    return lineBreaks == LineBreaks::Keep &&
           (cp == '\n' || cp == '\t' || (cp == '\r' && i + 1 < s.size() && s[i + 1] == '\n'));
  };
  for (size_t i = 0; i < s.size();) {
    // Printable ASCII, most of any text, is copied in runs without decoding.
    size_t run = i;
    while (run < s.size() && static_cast<unsigned char>(s[run]) >= 0x20 && static_cast<unsigned char>(s[run]) < 0x7F) ++run;
    if (run > i) {
      out.append(s, i, run - i);
      i = run;
      if (i == s.size()) break;
    }
    auto [cp, len] = decodeRune(s, i);
    if (cp < 0) {
      appendInvalidByte(out, s[i]);
    } else if (control(cp) && !kept(cp, i)) {
      appendEscape(out, cp);
    } else {
      out.append(s.substr(i, len));
    }
    i += len;
  }
}

std::string terminalSafe(std::string_view s, LineBreaks lineBreaks) {
  std::string out;
  out.reserve(s.size());
  appendTerminalSafe(out, s, lineBreaks);
  return out;
}

std::string bracketList(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out.push_back(' ');
    out += items[i];
  }
  out.push_back(']');
  return out;
}

}  // namespace ferno
