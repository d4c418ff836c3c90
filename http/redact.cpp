/*
 * Hides credentials in headers, bodies, URLs and host names before they are shown, and writes body
 * dumps. isSensitiveDebugName is the shared test: header names, JSON members, name=value fields
 * and query parameters are all judged by it. redactDebugBody tries the JSON walk first and turns
 * to the text pass when the bytes do not decode or the walk masked nothing. Header values and
 * hosts go through redactURL, which masks user information first and queries second. No state is
 * kept between calls; redactDebugJSONAt is the one masking function that edits its argument in
 * place.
 */
#include "http/redact.h"

#include <array>
#include <fmt/format.h>

#include "http/body_encoding.h"
#include "support/ascii.h"
#include "support/json_value.h"
#include "support/json_writer.h"
#include "support/out_stream.h"
#include "support/quote.h"
#include "support/text.h"

namespace ferno::http {
namespace {

bool isMediaTokenChar(unsigned char c) {
  if (c <= 0x20 || c >= 0x7F) return false;
  for (char t : std::string_view("()<>@,;:\\\"/[]?="))
    if (static_cast<unsigned char>(t) == c) return false;
  return true;
}

// Returns `i` itself when no token character stands there, which is how mediaType notices an empty
// type or subtype.
std::size_t tokenEnd(std::string_view s, std::size_t i) {
  while (i < s.size() && isMediaTokenChar(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}

}  // namespace

// Matching by substring errs towards hiding: "monkey" contains "key" and counts as sensitive. The
// exact list is still needed for names such as "cookie" and "authorization", which contain none of
// the parts.
bool isSensitiveDebugName(std::string_view name) {
  std::string lower = asciiLower(name);
  static constexpr std::array<std::string_view, 5> exact = {"cookie", "set-cookie", "authorization",
                                                            "proxy-authorization", "x-api-key"};
  for (auto e : exact)
    if (lower == e) return true;
  static constexpr std::array<std::string_view, 5> parts = {"token", "key", "secret", "password", "credential"};
  for (auto p : parts)
    if (lower.find(p) != std::string::npos) return true;
  return false;
}

bool isSensitiveHeaderName(std::string_view name, const std::vector<std::string>& credentialHeaders) {
  if (isSensitiveDebugName(name)) return true;
  for (const auto& h : credentialHeaders)
    if (equalFoldAscii(h, name)) return true;
  return false;
}

std::string debugHeaderValue(std::string_view name, const std::vector<std::string>& values,
                             const std::vector<std::string>& credentialHeaders) {
  // A sensitive name replaces the whole joined value, so not even the number of values shows.
  if (isSensitiveHeaderName(name, credentialHeaders)) return std::string(kDebugMask);
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += ", ";
    out += values[i];
  }
  // Location, Link and the like name URLs whose queries may carry a token.
  return redactURL(out);
}

// "Text/HTML; charset=utf-8" gives "text/html" and a bare "text" gives "text", while "text/",
// "/html" and "a/b/c" give "". The last fails because the subtype token stops at the second "/"
// instead of at the end.
std::string mediaType(std::string_view contentType) {
  std::string base = asciiLower(trimSpace(contentType.substr(0, contentType.find(';'))));
  // type, or type "/" subtype, both tokens; anything else does not parse.
  std::size_t end = tokenEnd(base, 0);
  if (end == 0) return "";
  if (end == base.size()) return base;
  if (base[end] != '/') return "";
  std::size_t subEnd = tokenEnd(base, end + 1);
  if (subEnd == end + 1 || subEnd != base.size()) return "";
  return base;
}

bool isTextContent(std::string_view contentType) {
  if (contentType.empty()) return false;
  std::string mt = mediaType(contentType);
  // mediaType has already dropped parameters and folded case, so plain comparison is enough. A
  // type that does not parse arrives as "" and matches none of these.
  return mt.starts_with("text/") || mt == "application/json" || mt == "application/xml" ||
         mt == "application/x-www-form-urlencoded";
}

// Case, "_" and "-" are ignored, so "ENV_VARS" and "envVars" both fold to "envvars". The folded
// name must match whole: "environment" alone is not a container.
bool isDebugEnvVarContainer(std::string_view name) {
  std::string folded;
  for (char c : asciiLower(name))
    if (c != '_' && c != '-') folded += c;
  return folded == "env" || folded == "envvars" || folded == "environmentvariables";
}

// Tells a variable written as {"key": name, "value": content} from other objects with the same
// members by the last name in `path`, the nearest named member around the object. An object at the
// root has no such name and is never a pair.
bool isDebugEnvVarPair(const std::vector<std::string>& path, const rapidjson::Value& object) {
  if (path.empty() || !object.IsObject() || !isDebugEnvVarContainer(path.back())) return false;
  return object.HasMember("key") && object.HasMember("value");
}

// Each pass handles one child of the innermost open container or closes it. Names added to `path`
// are taken off again, so the caller gets it back as it was. A root that is neither object nor
// array opens nothing and returns false.
bool redactDebugJSONAt(rapidjson::Value& value, std::vector<std::string>& path) {
  // The objects and arrays being walked, with the next child to look at: an explicit stack, so that
  // a body nested as deep as its sender chose needs no deeper call stack. `path` grows by the name
  // of each member walked into.
  struct Open {
    rapidjson::Value* container;
    rapidjson::SizeType next = 0;
    bool envPair = false;
    bool named = false;  // whether entering it added a name to `path`
  };
  std::vector<Open> open;
  bool changed = false;
  auto enter = [&](rapidjson::Value& v, bool named) {
    if (v.IsObject() || v.IsArray()) {
      // The pair test runs on entry, when `path` already ends with the name that led here, and its
      // answer is kept for all the members of this object.
      open.push_back(Open{&v, 0, v.IsObject() && isDebugEnvVarPair(path, v), named});
    } else if (named) {
      // A scalar is never opened, so the name pushed for it comes off here; for a container that
      // happens when it closes.
      path.pop_back();
    }
  };
  enter(value, false);
  while (!open.empty()) {
    // enter() may grow `open` and so invalidate this reference. `next` is therefore advanced
    // before the call, and `top` is not touched after it.
    Open& top = open.back();
    if (top.container->IsArray()) {
      if (top.next < top.container->Size()) {
        // Elements add no name, so an object in an array still sees the array's name last in
        // `path`: in {"env":[{"key":"A","value":"b"}]} the "b" is masked.
        enter((*top.container)[top.next++], false);
        continue;
      }
    } else if (top.next < top.container->MemberCount()) {
      auto& m = top.container->MemberBegin()[top.next++];
      std::string_view name(m.name.GetString(), m.name.GetStringLength());
      // The pair cases come before the general name test because "key" is itself a sensitive name:
      // without them the variable's name would be masked and its content shown.
      if (top.envPair && equalFoldAscii(name, "value")) {
        m.value.SetString(rapidjson::StringRef(kDebugMask.data(), kDebugMask.size()));
        changed = true;
      } else if (top.envPair && equalFoldAscii(name, "key")) {
        continue;
      } else if (isSensitiveDebugName(name)) {
        // StringRef stores a pointer instead of a copy, so no allocator is needed; this holds
        // because kDebugMask lives as long as the program. An object or array under a sensitive
        // name is replaced whole and not walked.
        m.value.SetString(rapidjson::StringRef(kDebugMask.data(), kDebugMask.size()));
        changed = true;
      } else {
        path.emplace_back(name);
        enter(m.value, true);
      }
      continue;
    }
    if (top.named) path.pop_back();
    open.pop_back();
  }
  return changed;
}

namespace {

// Where the JSON string opening at `open` closes, or npos when it runs to the end.
std::size_t closingQuote(std::string_view text, std::size_t open) {
  for (std::size_t k = open + 1; k < text.size(); ++k) {
    // The character after a backslash is skipped, so an escaped quote does not close the string,
    // and in an escaped backslash the second one escapes nothing.
    if (text[k] == '\\') {
      ++k;
    } else if (text[k] == '"') {
      return k;
    }
  }
  return std::string_view::npos;
}

std::size_t skipBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
  return at;
}

// `"name": "value"` pairs in a text that is not one JSON document (JSON lines, a broken document):
// a string or scalar value under a sensitive name becomes "***" (to the end of the text when a string
// is not closed).
std::string maskQuotedPairs(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t open = text.find('"', i);
    if (open == std::string_view::npos) break;
    const std::size_t close = closingQuote(text, open);
    if (close == std::string_view::npos) break;
    // The name is copied before it is judged, so every `continue` below leaves `i` and `out` in
    // step. A string value left unmasked is read next as a possible name and normally dropped for
    // want of a colon.
    out.append(text, i, close + 1 - i);
    i = close + 1;
    const std::size_t colon = skipBlanks(text, i);
    if (colon >= text.size() || text[colon] != ':') continue;
    const std::size_t value = skipBlanks(text, colon + 1);
    // An object or array is not masked as a whole here; the loop goes on to the names inside it.
    if (value >= text.size() || text[value] == '{' || text[value] == '[' ||
        !isSensitiveDebugName(text.substr(open + 1, close - open - 1)))
      continue;
    if (text[value] == '"') {
      // The opening quote is copied and the closing one added back, so "token": "a" becomes
      // "token": "***" and the text around it keeps its form.
      out.append(text, i, value + 1 - i);
      out.append(kDebugMask);
      const std::size_t valueEnd = closingQuote(text, value);
      if (valueEnd == std::string_view::npos) return out;
      out += '"';
      i = valueEnd + 1;
    } else {
      // A number or a literal runs to the next separator.
      out.append(text, i, value - i);
      out.append(kDebugMask);
      // The separator itself is not consumed: "key": 12, becomes "key": *** and the comma is
      // copied in a later step.
      i = text.find_first_of(",}] \t\r\n", value);
      if (i == std::string_view::npos) return out;
    }
  }
  out.append(text, i);
  return out;
}

}  // namespace

// Quoted pairs are masked first, and the fields are cut from that result. The fields are views
// into `quoted`, which stays unchanged while `out` is rewritten.
std::string redactDebugText(std::string_view original) {
  const std::string quoted = maskQuotedPairs(original);
  const std::string_view text = quoted;
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  // The index runs one past the last character so that a final field without a separator after it
  // is collected too.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n' || text[i] == '\r' || text[i] == '&' || text[i] == ';') {
      if (i > start) fields.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  std::string out(text);
  for (auto field : fields) {
    auto eq = field.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view before = field.substr(0, eq);
    if (!isSensitiveDebugName(trimSpace(before)) || eq + 1 == field.size()) continue;
    out = replaceAll(out, field, std::string(before) + "=" + std::string(kDebugMask));
  }
  return out;
}

namespace {

// An object or an array: the only JSON documents with member names to mask.
bool looksLikeJSONDocument(std::string_view bytes) {
  std::string_view t = trimSpace(bytes);
  return !t.empty() && (t.front() == '{' || t.front() == '[');
}

}  // namespace

std::string redactDebugBody(std::string_view contentType, std::string_view bytes) {
  if (bytes.empty()) return std::string(bytes);
  // JSON is walked whatever type it was sent as: a JSON text labelled text/plain holds the same secrets.
  const bool json = mediaType(contentType) == "application/json" || looksLikeJSONDocument(bytes);
  if (json) {
    if (auto doc = decodeJSON(bytes)) {
      std::vector<std::string> path;
      // Re-encoded as a generic decode carries it: numbers as 64-bit floats, members sorted.
      if (redactDebugJSONAt(*doc, path)) return toJSON(*doc, JsonStyle::Compact, JsonNumbers::Float64);
    }
  }
  // Also reached by JSON in which the walk masked nothing. Such a body is not re-encoded, so its
  // layout and numbers stay as they were sent.
  return redactDebugText(bytes);
}

namespace {

// Where a URL inside a text ends.
bool endsURL(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '"' || c == '\'' || c == '<' || c == '>';
}

// A query parameter name as the server reads it (access%5Ftoken is access_token).
bool isSensitiveQueryName(std::string_view raw) {
  auto decoded = decodeForm(raw);
  // A name that does not decode to exactly one entry is tested as written.
  if (decoded && decoded->size() == 1) return isSensitiveDebugName(decoded->begin()->first);
  return isSensitiveDebugName(raw);
}

// The password after "scheme://user:" up to the "@" that ends the user information.
std::string maskUserInfo(std::string_view text) {
  std::string out;
  std::size_t done = 0;
  for (std::size_t at = text.find("://"); at != std::string_view::npos; at = text.find("://", at + 3)) {
    const std::size_t start = at + 3;
    std::size_t end = start;
    while (end < text.size() && !endsURL(text[end]) && text[end] != '/' && text[end] != '?' && text[end] != '#') ++end;
    const std::string_view authority = text.substr(start, end - start);
    // The last "@" ends the user information, so a password that itself contains "@" is covered up
    // to its end.
    const std::size_t userEnd = authority.rfind('@');
    if (userEnd == std::string_view::npos) continue;
    const std::size_t colon = authority.substr(0, userEnd).find(':');
    if (colon == std::string_view::npos || colon + 1 == userEnd) continue;
    out.append(text.substr(done, start + colon + 1 - done)).append(kDebugMask);
    done = start + userEnd;
  }
  out.append(text.substr(done));
  return out;
}

// Copies the text and replaces only the values: "/a?x=1&token=b#c" becomes "/a?x=1&token=***#c".
// Parameter names, separators and the fragment keep their spelling.
std::string maskQueries(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t mark = text.find('?', i);
    if (mark == std::string_view::npos) break;
    out.append(text.substr(i, mark + 1 - i));
    std::size_t end = mark + 1;
    while (end < text.size() && !endsURL(text[end]) && text[end] != '#') ++end;
    const std::string_view query = text.substr(mark + 1, end - mark - 1);
    std::size_t start = 0;
    // The step at k == query.size() handles the last parameter, which has no separator after it to
    // copy.
    for (std::size_t k = 0; k <= query.size(); ++k) {
      if (k < query.size() && query[k] != '&' && query[k] != ';') continue;
      const std::string_view field = query.substr(start, k - start);
      const std::size_t eq = field.find('=');
      if (eq != std::string_view::npos && eq + 1 < field.size() && isSensitiveQueryName(field.substr(0, eq)))
        out.append(field.substr(0, eq + 1)).append(kDebugMask);
      else
        out.append(field);
      if (k < query.size()) out.push_back(query[k]);
      start = k + 1;
    }
    i = end;
  }
  out.append(text.substr(std::min(i, text.size())));
  return out;
}

}  // namespace

std::string redactURL(std::string_view text) { return maskQueries(maskUserInfo(text)); }

std::string redactHost(std::string_view host) {
  if (host.find("://") != std::string_view::npos) return redactURL(host);
  constexpr std::string_view scheme = "https://";
  // maskUserInfo looks for "://", so a bare "u:p@h" needs a scheme to be recognized. Masking
  // changes only what follows the scheme, so cutting its 8 characters off again leaves "u:***@h".
  return redactURL(std::string(scheme) + std::string(host)).substr(scheme.size());
}

std::vector<std::string> redactHosts(const std::vector<std::string>& hosts) {
  std::vector<std::string> shown;
  shown.reserve(hosts.size());
  for (const auto& host : hosts) shown.push_back(redactHost(host));
  return shown;
}

// The extra byte lets dumpBody see that there was more: with a limit of 4, a 9-byte body is cut to
// 5, which exceeds the limit and is reported as "at least 5 bytes, showing first 4".
std::string_view peekBody(std::string_view body, std::size_t limit) { return body.substr(0, limit + 1); }

void dumpBody(OutStream& out, std::string_view prefix, std::string_view bytes, std::size_t limit) {
  if (bytes.empty()) return;
  if (bytes.size() > limit) {
    out << fmt::format("{} [body at least {} bytes, showing first {}]\n", prefix, bytes.size(), limit)
        << terminalSafe(bytes.substr(0, limit), LineBreaks::Keep) << '\n';
  } else {
    out << fmt::format("{} [body {} bytes]\n", prefix, bytes.size()) << terminalSafe(bytes, LineBreaks::Keep) << '\n';
  }
}

}  // namespace ferno::http
