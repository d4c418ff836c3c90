// Writes one of six answer shapes of about `mb` megabytes (default 35) to standard output, the same
// bytes on every run and machine:
//   a  {"keys":[key records],"pages":1}, what a key listing returns
//   b  the same records as a top-level array
//   c  a top-level array of large API definitions (a tree about eight levels deep)
//   d  one object with four huge strings (escapes, non-ASCII text, surrogate pairs)
//   e  numbers: arrays of floats of every magnitude and of large integers
//   f  chains nested 500 deep, in a wrapping object
//
//   bench_shapes a [mb] > a.json
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// splitmix64: a fixed sequence, whatever the platform's random library does.
struct Sequence {
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  std::uint64_t below(std::uint64_t n) { return next() % n; }
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
};

class Out {
 public:
  ~Out() { flush(); }
  void put(std::string_view s) {
    buf_.append(s);
    written_ += s.size();
    if (buf_.size() > (1u << 20)) flush();
  }
  void put(char c) { put(std::string_view(&c, 1)); }
  void number(double v) {
    char b[64];
    // Never as a bare integer: a float past 64 bits must not read as an integer that overflows.
    auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::general);
    put(std::string_view(b, static_cast<std::size_t>(r.ptr - b)));
  }
  void integer(long long v) { put(std::to_string(v)); }
  void unsignedInteger(unsigned long long v) { put(std::to_string(v)); }
  std::size_t written() const { return written_; }

 private:
  void flush() {
    std::fwrite(buf_.data(), 1, buf_.size(), stdout);
    buf_.clear();
  }
  std::string buf_;
  std::size_t written_ = 0;
};

std::string pad(unsigned long n, int width) {
  std::string s = std::to_string(n);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
  return s;
}

// One key record, about 700 bytes: nested objects, arrays, escapes and non-ASCII text, and the
// members not in sorted order (with one key given twice, the later one counting).
void keyRecord(Out& o, unsigned long i, Sequence& r) {
  o.put("{\"key_id\":\"key-" + pad(i, 8) + "\",\"org_id\":\"org-" + pad(i % 1000, 4) + "\",");
  o.put("\"alias\":\"client \\\"" + std::to_string(i) + "\\\" <test> & co\",");
  o.put(std::string("\"active\":") + (i % 3 ? "true" : "false") + ",");
  o.put("\"quota_max\":" + std::to_string(1000 + i % 5000) + ",\"quota_remaining\":" + std::to_string(i % 1000) + ",");
  o.put("\"rate\":");
  o.number(static_cast<double>(i % 97) / 3.0);
  o.put(",\"per\":60,\"expires\":" + std::to_string(1700000000 + i) + ",");
  o.put("\"last_check\":");
  o.number(static_cast<double>(r.below(1000000)) / 1000.0);
  o.put(",\"tags\":[\"tier-" + std::to_string(i % 4) + "\",\"region-" + (i % 2 ? "eu" : "us") + "\",\"büro-" +
        std::to_string(i % 7) + "\"],");
  o.put("\"access_rights\":{\"api-" + std::to_string(i % 50) + "\":{\"api_name\":\"API number " + std::to_string(i % 50) +
        "\",\"versions\":[\"Default\",\"v" + std::to_string(i % 3) + "\"],\"allowed_urls\":[{\"url\":\"/users/{id}\","
        "\"methods\":[\"GET\",\"PUT\"]}],\"limit\":null}},");
  o.put("\"meta_data\":{\"owner\":\"team-" + std::to_string(i % 200) +
        "@example.com\",\"note\":\"line one\\nline two \\u00e9\\u4e2d\\t\\\\ end\",\"emoji\":\"\\ud83d\\ude00 😀\","
        "\"owner\":\"team-" + std::to_string(i % 201) + "@example.org\"},");
  o.put("\"hmac_enabled\":false,\"certificate\":\"\",\"basic_auth_data\":{\"password\":\"\",\"hash_type\":\"bcrypt\"},");
  o.put("\"monitor\":{\"trigger_limits\":[80,90.5,100]},\"apply_policies\":[],\"enable_detailed_recording\":" +
        std::string(i % 5 ? "false" : "true") + ",\"data_expires\":" + std::to_string(i * 7 % 86400) + "}");
}

void keyRecords(Out& o, std::size_t target) {
  Sequence r;
  for (unsigned long i = 0; o.written() < target; ++i) {
    if (i) o.put(',');
    keyRecord(o, i, r);
  }
}

// One API definition, about 13 KB: proxy, versions with extended paths several levels deep, auth
// settings and middleware lists.
void apiDefinition(Out& o, unsigned long i, Sequence& r) {
  const std::string id = "api-" + pad(i, 5);
  o.put("{\"api_id\":\"" + id + "\",\"name\":\"Service " + std::to_string(i) + " — orders & billing\",\"slug\":\"svc-" +
        std::to_string(i) + "\",\"active\":true,\"org_id\":\"org-" + pad(i % 40, 4) + "\",");
  o.put("\"proxy\":{\"listen_path\":\"/svc-" + std::to_string(i) + "/\",\"target_url\":\"http://backend-" +
        std::to_string(i % 9) + ".internal:8080/\",\"strip_listen_path\":true,\"transport\":{\"ssl_ciphers\":[],"
        "\"ssl_min_version\":771,\"proxy_url\":\"\"},\"service_discovery\":{\"use_discovery_service\":false,"
        "\"query_endpoint\":\"\",\"cache_timeout\":60}},");
  o.put("\"version_data\":{\"not_versioned\":false,\"default_version\":\"v1\",\"versions\":{");
  for (int v = 1; v <= 3; ++v) {
    if (v > 1) o.put(',');
    o.put("\"v" + std::to_string(v) + "\":{\"name\":\"v" + std::to_string(v) + "\",\"expires\":\"2030-01-0" +
          std::to_string(v) + " 00:00\",\"use_extended_paths\":true,\"extended_paths\":{");
    o.put("\"ignored\":[");
    for (int p = 0; p < 12; ++p) {
      if (p) o.put(',');
      o.put("{\"path\":\"/orders/{id}/items/" + std::to_string(p) + "\",\"method_actions\":{\"GET\":{\"action\":"
            "\"no_action\",\"code\":200,\"data\":\"\",\"headers\":{\"X-Trace\":\"t-" + std::to_string(r.below(100000)) +
            "\",\"Content-Type\":\"application/json; charset=utf-8\"}},\"DELETE\":{\"action\":\"reply\",\"code\":" +
            std::to_string(400 + p) + ",\"data\":\"{\\\"error\\\":\\\"gone <" + std::to_string(p) +
            ">\\\"}\",\"headers\":{}}}}");
    }
    o.put("],\"transform_headers\":[");
    for (int p = 0; p < 6; ++p) {
      if (p) o.put(',');
      o.put("{\"path\":\"/orders/" + std::to_string(p) + "\",\"method\":\"POST\",\"delete_headers\":[\"X-Internal\","
            "\"X-Debug\"],\"add_headers\":{\"X-Api\":\"" + id + "\",\"X-Weight\":\"");
      o.number(r.unit());
      o.put("\"}}");
    }
    o.put("],\"size_limits\":[{\"path\":\"/upload\",\"method\":\"PUT\",\"size_limit\":" +
          std::to_string(1048576 * v) + "}]}}");
  }
  o.put("}},");
  o.put("\"auth\":{\"auth_header_name\":\"Authorization\",\"use_param\":false,\"use_cookie\":false},");
  o.put("\"custom_middleware\":{\"pre\":[{\"name\":\"checkOrigin\",\"path\":\"/mw/origin.js\",\"require_session\":false}],"
        "\"post\":[],\"driver\":\"otto\"},");
  o.put("\"tags\":[\"team-" + std::to_string(i % 12) + "\",\"tier-" + std::to_string(i % 3) + "\"],\"rate\":");
  o.number(static_cast<double>(r.below(10000)) / 7.0);
  o.put(",\"created_at\":\"2026-0" + std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10) + "T08:00:00Z\"}");
}

void apiDefinitions(Out& o, std::size_t target) {
  Sequence r;
  o.put('[');
  for (unsigned long i = 0; o.written() < target; ++i) {
    if (i) o.put(',');
    apiDefinition(o, i, r);
  }
  o.put("]\n");
}

// Text of `bytes` bytes with every kind of character the writer treats specially.
void hugeString(Out& o, std::size_t bytes, Sequence& r) {
  static constexpr std::string_view pieces[] = {
      "plain ascii words and more words ", "quote \\\" backslash \\\\ ", "line\\nbreak\\ttab\\r ",
      "control \\u0001\\u001f ", "<html> & </html> ", "é ü ß 中文 日本語 ", "emoji 😀🎉 ", "pair \\ud83d\\ude00 ",
      "escaped \\u00e9\\u4e2d ", "separator \u2028 and \u2029 ", "slash \\/ ", "raw del \x7f ",
  };
  const std::size_t end = o.written() + bytes;
  o.put('"');
  while (o.written() < end) o.put(pieces[r.below(std::size(pieces))]);
  o.put('"');
}

void fourStrings(Out& o, std::size_t target) {
  Sequence r;
  o.put("{\"zeta\":");
  hugeString(o, target / 4, r);
  o.put(",\"alpha\":");
  hugeString(o, target / 4, r);
  o.put(",\"mu\":");
  hugeString(o, target / 4, r);
  o.put(",\"beta\":");
  hugeString(o, target / 4, r);
  o.put(",\"count\":4}\n");
}

// Floats of every magnitude (exponent and plain forms, negative zero, whole floats) and integers
// up to 64 bits (past 2^53 they lose precision as 64-bit floats).
void numbers(Out& o, std::size_t target) {
  Sequence r;
  o.put("{\"unit\":\"ms\",\"floats\":[");
  for (unsigned long i = 0; o.written() < target * 6 / 10; ++i) {
    if (i) o.put(',');
    switch (i % 8) {
      case 0: o.put("-0.0"); break;
      case 1: o.put(std::to_string(r.below(1000)) + ".0"); break;
      case 2: o.put(std::to_string(r.below(100)) + ".5e-3"); break;
      default: {
        const int exp = static_cast<int>(r.below(60)) - 30;
        double v = (r.unit() - 0.5) * std::pow(10.0, exp);
        o.number(v);
      }
    }
  }
  o.put("],\"integers\":[");
  for (unsigned long i = 0; o.written() < target; ++i) {
    if (i) o.put(',');
    switch (i % 4) {
      case 0: o.integer(static_cast<long long>(r.below(1000000))); break;
      case 1: o.integer(-static_cast<long long>(r.below(9007199254740992ULL))); break;
      case 2: o.unsignedInteger(r.next()); break;
      default: o.integer(static_cast<long long>(r.next() >> 1)); break;
    }
  }
  o.put("],\"count\":2}\n");
}

// Chains of objects nested 500 deep (every tenth level an array of one), each about 34 KB.
void chains(Out& o, std::size_t target) {
  constexpr int kDepth = 500;
  Sequence r;
  o.put("{\"kind\":\"chains\",\"chains\":[");
  std::string closing;
  for (unsigned long c = 0; o.written() < target; ++c) {
    if (c) o.put(',');
    closing.clear();
    for (int d = 0; d < kDepth; ++d) {
      o.put("{\"depth\":" + std::to_string(d) + ",\"label\":\"chain-" + pad(c, 4) + "-level-" + std::to_string(d) +
            "\",\"w\":");
      o.number(static_cast<double>(r.below(1000)) / 8.0);
      if (d + 1 == kDepth) {
        o.put(",\"end\":true}");
        break;
      }
      if (d % 10 == 9) {
        o.put(",\"next\":[");
        closing += "}]";  // reversed with the rest below
      } else {
        o.put(",\"next\":");
        closing += "}";
      }
    }
    o.put(std::string(closing.rbegin(), closing.rend()));
  }
  o.put("],\"pages\":1}\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::string_view(argv[1]).size() != 1) {
    std::fprintf(stderr, "usage: bench_shapes a|b|c|d|e|f [mb]\n");
    return 2;
  }
  const double mb = argc > 2 ? std::atof(argv[2]) : 35;
  const auto target = static_cast<std::size_t>(mb * 1000 * 1000);
  Out o;
  switch (argv[1][0]) {
    case 'a':
      o.put("{\"keys\":[");
      keyRecords(o, target);
      o.put("],\"pages\":1}\n");
      break;
    case 'b':
      o.put('[');
      keyRecords(o, target);
      o.put("]\n");
      break;
    case 'c': apiDefinitions(o, target); break;
    case 'd': fourStrings(o, target); break;
    case 'e': numbers(o, target); break;
    case 'f': chains(o, target); break;
    default: std::fprintf(stderr, "unknown shape %s\n", argv[1]); return 2;
  }
  return 0;
}
