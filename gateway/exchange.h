// One request as the route handlers see it, and the reply they give back.
#pragma once

#include "gateway/json.h"

#include <map>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ferno::gateway {

struct Call {
  std::string method;
  std::string rawPath;                      // exactly as sent, still percent-encoded
  std::string rawQuery;                     // after the "?", as sent
  std::vector<std::string> segments;        // path segments, each decoded on its own
  std::map<std::string, std::string> params;  // path template values, decoded
  std::multimap<std::string, std::string> query;  // decoded, "+" read as a blank
  std::map<std::string, std::string> headers;     // names lower-cased
  std::string body;

  const std::string& param(const std::string& name) const;
  // First value of a query parameter, or "" when absent.
  std::string queryValue(const std::string& name) const;
  bool hasQuery(const std::string& name) const;
  bool queryFlag(const std::string& name) const;  // "true", "1" and the like
  std::string header(std::string_view name) const;
  // Media type of the body without parameters, lower-cased.
  std::string mediaType() const;
};

struct Reply {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
  // A stored rule's body, encoded once when the rule is stored and sent from there on every turn
  // (answers of tens of megabytes must not be copied per request); when set, `body` is unused.
  std::shared_ptr<const std::string> sharedBody = nullptr;
  // When set (stored rules only), the answer announces its whole length but the connection closes
  // after this many bytes of the body: a transfer that breaks midway.
  std::optional<std::size_t> cutAfter = std::nullopt;
};

Reply jsonReply(int status, const Value& value);
Reply jsonReply(const Value& value);
// The gateway's error shape: {"status":"error","message":...}.
Reply errorReply(int status, std::string_view message);
// The gateway's acknowledgement for a change: {"key":...,"status":"ok","action":...}.
Reply actionReply(std::string_view key, std::string_view action);
Reply okReply(std::string_view message);

// Percent-decoding of one path segment (a "+" stays a "+") or of a query part (a "+" is a blank).
std::string percentDecode(std::string_view text, bool plusIsSpace);
std::multimap<std::string, std::string> parseForm(std::string_view text);

}  // namespace ferno::gateway
