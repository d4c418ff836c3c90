// A reference for `vorn -o json`: reads a JSON document (a file, or standard input) with simdjson's
// DOM parser and writes exactly the bytes vorn writes for it: two spaces of indentation, members
// sorted by key bytes (of repeated keys the last one counts), strings re-escaped (<, >, &, U+2028 and
// U+2029 as \u escapes), every number as its 64-bit float in the shortest form, a line break at the
// end. It shows how fast that can be done; bench/check.sh shows that its bytes are vorn's.
//
//   json_reference [file] > out.json
//
// It handles what the benchmark shapes hold: valid UTF-8 (simdjson refuses anything else, and so
// does this program), nesting up to 10000 levels.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

#include <simdjson.h>

namespace {

class Output {
 public:
  Output() { buf_.reserve(kChunk + 4096); }
  ~Output() { flush(); }
  void put(char c) { buf_.push_back(c); }
  void put(std::string_view s) { buf_.append(s); }
  void maybeFlush() {
    if (buf_.size() >= kChunk) flush();
  }
  void flush() {
    std::size_t done = 0;
    while (done < buf_.size()) {
      const ssize_t n = ::write(1, buf_.data() + done, buf_.size() - done);
      if (n <= 0) std::exit(1);
      done += static_cast<std::size_t>(n);
    }
    buf_.clear();
  }
  std::string& buffer() { return buf_; }

 private:
  static constexpr std::size_t kChunk = 1 << 20;
  std::string buf_;
};

// For each byte: 0 copies it, anything else is looked at.
constexpr auto kSpecial = [] {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = 1;
  t['"'] = t['\\'] = t['<'] = t['>'] = t['&'] = 1;
  t[0xE2] = 1;  // may start U+2028 or U+2029
  return t;
}();

void writeString(Output& o, std::string_view s) {
  std::string& out = o.buffer();
  static constexpr char hex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t start = 0, i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    while (i < n && !kSpecial[static_cast<unsigned char>(s[i])]) ++i;
    if (i == n) break;
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == 0xE2) {
      if (i + 2 < n && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
          (static_cast<unsigned char>(s[i + 2]) == 0xA8 || static_cast<unsigned char>(s[i + 2]) == 0xA9)) {
        out.append(s.data() + start, i - start);
        out += static_cast<unsigned char>(s[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
        i += 3;
        start = i;
      } else {
        ++i;
      }
      continue;
    }
    out.append(s.data() + start, i - start);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
    }
    start = ++i;
  }
  out.append(s.data() + start, n - start);
  out.push_back('"');
}

// The shortest digits that read back to `v`, laid out in plain decimal for magnitudes from 1e-6 up to
// 1e21 and in exponent form (1e+21, 1.5e-7) otherwise.
void writeNumber(Output& o, double v) {
  std::string& out = o.buffer();
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  if (v == std::trunc(v) && std::fabs(v) < 9007199254740992.0 && !(v == 0 && std::signbit(v))) {
    char b[24];
    auto r = std::to_chars(b, b + sizeof b, static_cast<long long>(v));
    out.append(b, r.ptr);
    return;
  }
  char b[40];
  auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::scientific);
  std::string_view s(b, static_cast<std::size_t>(r.ptr - b));
  const bool negative = s[0] == '-';
  if (negative) s.remove_prefix(1);
  const std::size_t e = s.find('e');
  std::string digits;
  for (char c : s.substr(0, e))
    if (c != '.') digits.push_back(c);
  int exp = 0;
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+'), s.data() + s.size(), exp);
  if (negative) out.push_back('-');
  const double a = std::fabs(v);
  const int n = static_cast<int>(digits.size());
  if (a == 0 || (a >= 1e-6 && a < 1e21)) {
    if (exp >= 0) {
      if (n <= exp + 1) {
        out += digits;
        out.append(static_cast<std::size_t>(exp + 1 - n), '0');
      } else {
        out.append(digits, 0, static_cast<std::size_t>(exp + 1));
        out.push_back('.');
        out.append(digits, static_cast<std::size_t>(exp + 1));
      }
    } else {
      out += "0.";
      out.append(static_cast<std::size_t>(-exp - 1), '0');
      out += digits;
    }
    return;
  }
  out.push_back(digits[0]);
  if (n > 1) {
    out.push_back('.');
    out.append(digits, 1);
  }
  out.push_back('e');
  out.push_back(exp < 0 ? '-' : '+');
  out += std::to_string(exp < 0 ? -exp : exp);
}

void indent(Output& o, int depth) {
  std::string& out = o.buffer();
  out.push_back('\n');
  out.append(static_cast<std::size_t>(2 * depth), ' ');
}

using Member = std::pair<std::string_view, simdjson::dom::element>;

void writeValue(Output& o, simdjson::dom::element e, int depth, std::vector<Member>& scratch) {
  using simdjson::dom::element_type;
  switch (e.type()) {
    case element_type::OBJECT: {
      const std::size_t base = scratch.size();
      for (auto field : simdjson::dom::object(e)) scratch.emplace_back(field.key, field.value);
      const auto first = scratch.begin() + static_cast<std::ptrdiff_t>(base);
      std::stable_sort(first, scratch.end(), [](const Member& x, const Member& y) { return x.first < y.first; });
      // Of equal keys the last one stays (the sort kept their order).
      std::size_t kept = base;
      for (std::size_t i = base; i < scratch.size(); ++i) {
        if (i + 1 < scratch.size() && scratch[i].first == scratch[i + 1].first) continue;
        scratch[kept++] = scratch[i];
      }
      scratch.resize(kept);
      if (kept == base) {
        o.put("{}");
        return;
      }
      o.put('{');
      for (std::size_t i = base; i < kept; ++i) {
        if (i > base) o.put(',');
        indent(o, depth + 1);
        writeString(o, scratch[i].first);
        o.put(": ");
        writeValue(o, scratch[i].second, depth + 1, scratch);
      }
      indent(o, depth);
      o.put('}');
      scratch.resize(base);
      o.maybeFlush();
      return;
    }
    case element_type::ARRAY: {
      simdjson::dom::array a(e);
      bool any = false;
      for (auto child : a) {
        o.put(any ? "," : "[");
        any = true;
        indent(o, depth + 1);
        writeValue(o, child, depth + 1, scratch);
      }
      if (!any) {
        o.put("[]");
        return;
      }
      indent(o, depth);
      o.put(']');
      o.maybeFlush();
      return;
    }
    case element_type::STRING: writeString(o, std::string_view(e)); o.maybeFlush(); return;
    case element_type::INT64: writeNumber(o, static_cast<double>(int64_t(e))); return;
    case element_type::UINT64: writeNumber(o, static_cast<double>(uint64_t(e))); return;
    case element_type::DOUBLE: writeNumber(o, double(e)); return;
    case element_type::BOOL: o.put(bool(e) ? "true" : "false"); return;
    case element_type::NULL_VALUE: o.put("null"); return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  simdjson::padded_string text;
  if (argc > 1) {
    if (simdjson::padded_string::load(argv[1]).get(text)) {
      std::fprintf(stderr, "json_reference: cannot read %s\n", argv[1]);
      return 1;
    }
  } else {
    std::string in;
    char buf[1 << 16];
    for (ssize_t n; (n = ::read(0, buf, sizeof buf)) > 0;) in.append(buf, static_cast<std::size_t>(n));
    text = simdjson::padded_string(in);
  }
  simdjson::dom::parser parser;
  if (parser.allocate(text.size(), 10001)) return 1;
  simdjson::dom::element root;
  if (auto error = parser.parse(text).get(root)) {
    // Not one JSON document: written unchanged, as vorn does.
    std::fprintf(stderr, "json_reference: %s\n", simdjson::error_message(error));
    Output o;
    o.put(std::string_view(text.data(), text.size()));
    return 0;
  }
  Output o;
  std::vector<Member> scratch;
  writeValue(o, root, 0, scratch);
  o.put('\n');
  return 0;
}
