/*
 * Answers API requests: logs each one, applies the test rules, checks the credential and hands the
 * rest to the router. serveApi takes the lock twice and sleeps between the two, so a delayed
 * request does not hold up others. Its log entry starts with status 0 and gets the real status at
 * the end.
 */
#include "gateway/gateway.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "support/ascii.h"

namespace ferno::gateway {

namespace {

std::string decodedPath(const Call& call) {
  std::string path;
  for (const auto& segment : call.segments) path += "/" + segment;
  return path;
}

// "/vorn/keys*" matches "/vorn/keys/k1", and "*" alone matches every path.
bool pathMatches(const std::string& pattern, const std::string& path) {
  if (!pattern.empty() && pattern.back() == '*') return path.starts_with(pattern.substr(0, pattern.size() - 1));
  return pattern == path;
}

// Uses up one turn of a matching rule and drops the rule when it has none left.
template <typename T>
std::optional<T> takeMatching(std::vector<T>& rules, const Call& call) {
  for (auto it = rules.begin(); it != rules.end(); ++it) {
    if (!it->match.matches(call)) continue;
    T taken = *it;
    // A positive count goes down by one and the rule is dropped at 0; a negative count never
    // changes. The copy above is needed because erase destroys the rule.
    if (it->match.remaining > 0 && --it->match.remaining == 0) rules.erase(it);
    return taken;
  }
  return std::nullopt;
}

}  // namespace

bool RuleMatch::matches(const Call& call) const {
  if (!method.empty() && asciiUpper(method) != call.method) return false;
  if (path.empty()) return true;
  // Tries the path as sent and decoded, so a rule may be written either way.
  return pathMatches(path, call.rawPath) || pathMatches(path, decodedPath(call));
}

Gateway::Gateway(Settings initial) : startSettings(initial), settings(std::move(initial)), store(Store::seeded()) {
  addHealthRoutes(router);
  addKeyRoutes(router);
  addPolicyRoutes(router);
  addApiRoutes(router);
  addOAuthRoutes(router);
  addCertRoutes(router);
  addSystemRoutes(router);
}

Reply serveApi(Gateway& gateway, Call& call, const std::vector<std::pair<std::string, std::string>>& rawHeaders) {
  std::optional<CannedReply> canned;
  std::optional<Delay> delay;
  size_t logged = 0;
  uint64_t generation = 0;
  {
    // Logging and taking rules share one lock, so a rule with one turn left serves a single
    // request even when several arrive together.
    std::lock_guard lock(gateway.mutex);
    gateway.log.push_back(LoggedRequest{call.method, call.rawPath, call.rawQuery, rawHeaders, call.body, 0});
    // The size after the push, so this request's entry is at logged - 1.
    logged = gateway.log.size();
    generation = gateway.logGeneration;
    delay = takeMatching(gateway.delays, call);
    canned = takeMatching(gateway.canned, call);
  }
  if (delay) std::this_thread::sleep_for(std::chrono::milliseconds(delay->milliseconds));

  std::lock_guard lock(gateway.mutex);
  Reply reply;
  if (canned) {
    reply = canned->reply;
  } else if (auto denied = checkCredential(gateway.settings, call)) {
    reply = *denied;
  } else {
    // The lock is held while the handler runs, which lets handlers change the store freely.
    HandlerContext context{gateway.store, gateway.settings};
    reply = gateway.router.dispatch(context, call);
  }
  // The log may have been cleared while this request waited; then there is nothing to update.
  if (generation == gateway.logGeneration) {
    gateway.log[logged - 1].status = reply.status;
  }
  return reply;
}

}  // namespace ferno::gateway
