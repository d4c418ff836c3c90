/*
 * Gives route handlers their view of a request and the means to answer it. The lookups on Call
 * give an empty text for an absent name, so a caller that must tell absent from empty in the query
 * needs hasQuery. The builders errorReply, actionReply and okReply fill a JSON object and pass it
 * to jsonReply, which turns it into text at once. parseForm splits its text into pairs and leaves
 * the decoding of each half to percentDecode.
 */
#include "gateway/exchange.h"

#include <algorithm>

#include "support/ascii.h"

namespace ferno::gateway {

const std::string& Call::param(const std::string& name) const {
  // Static because the result is a reference: a local empty string would be gone when the caller
  // reads it.
  static const std::string empty;
  auto it = params.find(name);
  return it == params.end() ? empty : it->second;
}

std::string Call::queryValue(const std::string& name) const {
  auto it = query.find(name);
  return it == query.end() ? std::string() : it->second;
}

bool Call::hasQuery(const std::string& name) const { return query.count(name) > 0; }

bool Call::queryFlag(const std::string& name) const {
  std::string value = asciiLower(queryValue(name));
  return value == "true" || value == "1" || value == "t";
}

std::string Call::header(std::string_view name) const {
  auto it = headers.find(asciiLower(name));
  return it == headers.end() ? std::string() : it->second;
}

std::string Call::mediaType() const {
  const std::string type = header("content-type");
  // Without a ";" find gives npos and substr keeps the whole text; "Text/JSON ; charset=x" becomes
  // "text/json" once the blank is trimmed.
  return asciiLower(trimAsciiSpace(std::string_view(type).substr(0, type.find(';'))));
}

Reply jsonReply(int status, const Value& value) { return Reply{status, toJson(value), "application/json", {}}; }

Reply jsonReply(const Value& value) { return jsonReply(200, value); }

Reply errorReply(int status, std::string_view message) {
  Doc doc(rapidjson::kObjectType);
  setString(doc, "status", "error", doc.GetAllocator());
  setString(doc, "message", message, doc.GetAllocator());
  return jsonReply(status, doc);
}

Reply actionReply(std::string_view key, std::string_view action) {
  Doc doc(rapidjson::kObjectType);
  setString(doc, "key", key, doc.GetAllocator());
  setString(doc, "status", "ok", doc.GetAllocator());
  setString(doc, "action", action, doc.GetAllocator());
  return jsonReply(doc);
}

Reply okReply(std::string_view message) {
  Doc doc(rapidjson::kObjectType);
  setString(doc, "status", "ok", doc.GetAllocator());
  setString(doc, "message", message, doc.GetAllocator());
  return jsonReply(doc);
}

std::string percentDecode(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Both digits must lie inside the text; otherwise, or when one is not a hex digit, the "%" is
    // copied as it stands: "%41" gives "A", while "%4" and "%zz" stay.
    if (c == '%' && i + 2 < text.size()) {
      int high = asciiHexValue(text[i + 1]);
      int low = asciiHexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(plusIsSpace && c == '+' ? ' ' : c);
  }
  return out;
}

std::multimap<std::string, std::string> parseForm(std::string_view text) {
  std::multimap<std::string, std::string> out;
  // Splitting comes before decoding, so "a=x%26y" stays one pair with the value "x&y". Empty pairs
  // are dropped: "a=1&&b" gives a with "1" and b with an empty value.
  while (!text.empty()) {
    size_t amp = text.find('&');
    std::string_view pair = text.substr(0, amp);
    text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
    if (pair.empty()) continue;
    size_t eq = pair.find('=');
    std::string key = percentDecode(pair.substr(0, eq), true);
    std::string value = eq == std::string_view::npos ? std::string() : percentDecode(pair.substr(eq + 1), true);
    out.emplace(std::move(key), std::move(value));
  }
  return out;
}

}  // namespace ferno::gateway
