#include "runtime/poll.h"

#include <algorithm>

#include "http/client.h"
#include "http/redact.h"
#include "http/url.h"
#include "support/quote.h"
#include "support/text.h"

namespace ferno::runtime {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::nanoseconds kFirstWait = 1s;
constexpr std::chrono::nanoseconds kLongestWait = 30s;
// How often the status line is refreshed during a wait.
constexpr std::chrono::nanoseconds kProgressTick = 1s;

bool isSchemeChar(char c, bool first) {
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return letter;
  return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// "scheme:" before any "/", "?" or "#".
bool hasScheme(std::string_view location) {
  for (size_t i = 0; i < location.size(); ++i) {
    const char c = location[i];
    if (c == ':') return i > 0;
    if (!isSchemeChar(c, i == 0)) return false;
  }
  return false;
}

}  // namespace

Result<std::string> pollingPath(std::string_view baseURL, std::string_view location) {
  for (unsigned char c : location)
    if (c < 0x20 || c == 0x7f)
      return fail(wrap(Error(fmt::format("parse {}: invalid control character in URL", quote(location))),
                       "parse polling location"));
  const bool networkPath = location.starts_with("//");
  if (!hasScheme(location) && !networkPath) return std::string(location);

  auto base = http::splitURL(baseURL);
  if (!base) return fail(base.error());
  // A location without a scheme of its own ("//host/path") takes the base URL's.
  const std::string absolute = networkPath ? base->scheme + ":" + std::string(location) : std::string(location);
  auto target = http::splitURL(absolute);
  if (!target) return fail(wrap(target.error(), "parse polling location"));
  if (target->scheme != base->scheme || target->host != base->host || target->port != base->port)
    return failf("cross-host polling location {}", quote(http::redactURL(location)));
  return target->pathAndQuery;
}

Result<std::string> PollUntilDone(const http::Context& ctx, std::string_view host, std::string_view location,
                                  std::chrono::nanoseconds limit, const http::ClientOptions& given,
                                  ModeProgress* progress) {
  ModeProgressScope progressScope(progress);
  // Every poll over one connection.
  const http::ClientOptions client = http::withOwnTransport(given);
  auto base = http::BaseURL(host);
  if (!base) return fail(base.error());
  if (auto ok = http::checkURL(*base); !ok) return fail(ok.error());
  if (limit <= std::chrono::nanoseconds::zero()) limit = kDefaultPollLimit;

  const auto start = ctx.now();
  const auto deadline = start + limit;
  std::string current(location);
  std::chrono::nanoseconds wait = kFirstWait;

  while (ctx.now() <= deadline) {
    auto path = pollingPath(*base, current);
    if (!path) return fail(path.error());
    auto answer = http::DoRawFull(ctx, host, "GET", *path, http::RequestBody(), client);
    if (!answer) return fail(answer.error());
    if (answer->StatusCode != 202) return std::move(answer->Body);
    if (std::string next = answer->Header.get("Location"); !next.empty()) current = std::move(next);

    for (std::chrono::nanoseconds left = wait; left > std::chrono::nanoseconds::zero();) {
      if (progress != nullptr) progress->waiting(ctx.now() - start, left);
      const auto step = std::min(left, kProgressTick);
      VORN_TRY(ctx.wait(step));
      left -= step;
    }
    wait = std::min(wait * 2, kLongestWait);
  }
  return failf("polling timed out after {}", formatDuration(limit));
}

}  // namespace ferno::runtime
