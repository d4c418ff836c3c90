/*
 * Reads JSON text into a rapidjson tree and turns such a tree back into compact text. The writer
 * walks the tree recursively and appends to one shared string, with separate helpers for string
 * escaping and number layout. A number that is not finite makes the walk return false through
 * every level, and compactJSON then drops the partial text, so callers get a whole document or
 * nothing. Members with distinct names come out the same whatever their order in the source.
 */
#include "http/json_local.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <rapidjson/error/en.h>

namespace ferno::http {
namespace {

void appendString(std::string& out, std::string_view s) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      switch (b) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '<': case '>': case '&':
          out += "\\u00";
          out += hex[b >> 4];
          out += hex[b & 15];
          break;
        default:
          if (b < 0x20) {
            out += "\\u00";
            out += hex[b >> 4];
            out += hex[b & 15];
          } else {
            out += static_cast<char>(b);
          }
      }
      ++i;
      continue;
    }
    // Multi-byte sequence: copy when valid, else one U+FFFD per bad byte.
    std::size_t len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    bool ok = len != 0 && i + len <= s.size();
    // The shift leaves only the payload bits of the lead byte: length 2 masks with 0x1F, length 3
    // with 0x0F and length 4 with 0x07.
    char32_t cp = ok ? (b & (0x7F >> len)) : 0;
    for (std::size_t k = 1; ok && k < len; ++k) {
      auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (ok) {
      // Smallest code point for each length, which rejects overlong forms: C0 80 decodes to 0,
      // below 0x80. Surrogates and values above 0x10FFFF are rejected too.
      static constexpr char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
      ok = cp >= minimum[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    }
    if (!ok) {
      out += "\\ufffd";
      // Only one byte is skipped, so a valid character right after a broken lead byte is still
      // copied.
      ++i;
      continue;
    }
    if (cp == 0x2028) out += "\\u2028";
    else if (cp == 0x2029) out += "\\u2029";
    else out.append(s.substr(i, len));
    i += len;
  }
  out += '"';
}

// Shortest round-trip digits, plain between 1e-6 and 1e21, exponent form outside.
bool appendFloat(std::string& out, double v) {
  if (!std::isfinite(v)) return false;
  char buf[64];
  // Without a precision, to_chars gives the fewest digits that read back as the same double. They
  // are then split into digits and exponent, so 153.247 gives "153247" and 2.
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  bool negative = sci.front() == '-';
  if (negative) sci.remove_prefix(1);
  auto epos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, epos))
    if (c != '.') digits += c;
  int exp = std::atoi(std::string(sci.substr(epos + 1)).c_str());
  double mag = std::fabs(v);
  if (negative) out += '-';
  if (mag != 0 && (mag < 1e-6 || mag >= 1e21)) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'e';
    out += exp < 0 ? '-' : '+';
    out += std::to_string(std::abs(exp));
    return true;
  }
  // The point belongs after exp + 1 digits: digits "15" give 0.0015 with exp -3, 1500 with exp 3
  // and 1.5 with exp 0.
  int n = static_cast<int>(digits.size());
  if (exp < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-exp - 1), '0');
    out += digits;
  } else if (exp + 1 >= n) {
    out += digits;
    out.append(static_cast<std::size_t>(exp + 1 - n), '0');
  } else {
    out.append(digits, 0, static_cast<std::size_t>(exp + 1));
    out += '.';
    out.append(digits, static_cast<std::size_t>(exp + 1));
  }
  return true;
}

bool write(std::string& out, const rapidjson::Value& v, bool keepIntegers) {
  switch (v.GetType()) {
    case rapidjson::kNullType: out += "null"; return true;
    case rapidjson::kFalseType: out += "false"; return true;
    case rapidjson::kTrueType: out += "true"; return true;
    case rapidjson::kStringType: appendString(out, {v.GetString(), v.GetStringLength()}); return true;
    case rapidjson::kNumberType:
      // Int64 is tried first because it covers negative numbers; the unsigned test then catches
      // values above 9223372036854775807. Without keepIntegers, 9007199254740993 comes out as
      // 9007199254740992, the double it rounds to.
      if (keepIntegers && v.IsInt64()) {
        out += std::to_string(v.GetInt64());
        return true;
      }
      if (keepIntegers && v.IsUint64()) {
        out += std::to_string(v.GetUint64());
        return true;
      }
      return appendFloat(out, v.GetDouble());
    case rapidjson::kArrayType: {
      out += '[';
      bool first = true;
      for (const auto& e : v.GetArray()) {
        if (!first) out += ',';
        first = false;
        if (!write(out, e, keepIntegers)) return false;
      }
      out += ']';
      return true;
    }
    case rapidjson::kObjectType: {
      std::vector<const rapidjson::Value::Member*> members;
      // Pointers are sorted rather than the members themselves, so the const tree stays untouched.
      for (const auto& m : v.GetObject()) members.push_back(&m);
      auto key = [](const rapidjson::Value::Member* m) {
        return std::string_view(m->name.GetString(), m->name.GetStringLength());
      };
      // Stable sort keeps document order among equal keys; the last one wins.
      std::stable_sort(members.begin(), members.end(), [&](auto* a, auto* b) { return key(a) < key(b); });
      out += '{';
      bool first = true;
      for (std::size_t i = 0; i < members.size(); ++i) {
        if (i + 1 < members.size() && key(members[i]) == key(members[i + 1])) continue;
        if (!first) out += ',';
        first = false;
        appendString(out, key(members[i]));
        out += ':';
        if (!write(out, members[i]->value, keepIntegers)) return false;
      }
      out += '}';
      return true;
    }
  }
  return false;
}

}  // namespace

bool decodeOneJSON(std::string_view text, rapidjson::Document& doc) {
  // The iterative flag keeps the parser's call stack flat for deep nesting. No stop-when-done flag
  // is given, so anything but white space after the first document is a parse error.
  doc.Parse<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseIterativeFlag>(text.data(), text.size());
  return !doc.HasParseError();
}

std::optional<std::string> compactJSON(const rapidjson::Value& v, bool keepIntegers) {
  std::string out;
  if (!write(out, v, keepIntegers)) return std::nullopt;
  return out;
}

}  // namespace ferno::http
