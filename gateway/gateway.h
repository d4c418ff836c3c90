// Everything the running stand-in holds: settings, data, routes, test controls and the request log.
#pragma once

#include "gateway/exchange.h"
#include "gateway/router.h"
#include "gateway/store.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ferno::gateway {

struct Settings {
  std::string token = "test-token";
  // Headers that may carry the token as an API key, besides "Authorization: Bearer".
  std::vector<std::string> apiKeyHeaders{"X-Vorn-Authorization"};
  std::string basicCredential;  // "user:password"; empty turns basic authentication off
  int jobPolls = 2;             // the poll of a long-running task that reports it done
  int pageSize = 10;            // OAuth tokens per page
};

// Which requests a control rule applies to, and how many more times.
struct RuleMatch {
  std::string method;  // empty: any
  std::string path;    // empty: any; a final "*" matches a prefix
  int remaining = 1;   // below 0: until reset

  bool matches(const Call& call) const;
};

struct CannedReply {
  RuleMatch match;
  Reply reply;
};

struct Delay {
  RuleMatch match;
  int milliseconds = 0;
};

struct LoggedRequest {
  std::string method;
  std::string path;
  std::string query;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  int status = 0;
};

struct Gateway {
  explicit Gateway(Settings initial);

  std::mutex mutex;
  Settings startSettings;
  Settings settings;
  Store store;
  Router router;
  std::vector<CannedReply> canned;
  std::vector<Delay> delays;
  std::vector<LoggedRequest> log;
  uint64_t logGeneration = 0;  // counts clears of the log
};

// Answers a request outside /__control/: log, delay, injected reply, credential check, route.
Reply serveApi(Gateway& gateway, Call& call, const std::vector<std::pair<std::string, std::string>>& rawHeaders);
// Answers a request under /__control/.
Reply serveControl(Gateway& gateway, const Call& call);
// Null when the call carries the configured credential, else the 401 answer.
std::optional<Reply> checkCredential(const Settings& settings, const Call& call);

}  // namespace ferno::gateway
