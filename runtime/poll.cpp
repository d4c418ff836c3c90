#include "runtime/poll.h"

#include <algorithm>

#include "http/client.h"
#include "http/redact.h"
#include "http/uri_reference.h"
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

// "scheme://host[:port]" of parsed parts, the port only when it is not the scheme's default.
std::string originText(const http::URLParts& parts) {
  const bool defaultPort = (parts.scheme == "http" && parts.port == "80") || (parts.scheme == "https" && parts.port == "443");
  return parts.scheme + "://" + parts.host + (defaultPort ? "" : ":" + parts.port);
}

}  // namespace

Result<std::string> pollingURL(std::string_view baseURL, std::string_view answeredURL, std::string_view location) {
  for (unsigned char c : location)
    if (c < 0x20 || c == 0x7f)
      return fail(wrap(Error(fmt::format("parse {}: invalid control character in URL", quote(location))),
                       "parse polling location"));
  auto base = http::splitURL(baseURL);
  if (!base) return fail(base.error());
  // The location names its target relative to the request that answered; the text is never glued
  // onto a URL, so "1/p" or "@other:9000/p" cannot move the host or the port.
  auto target = http::splitURL(http::resolveURIReference(answeredURL.empty() ? baseURL : answeredURL, location));
  if (!target) return fail(wrap(target.error(), "parse polling location"));
  if (target->scheme != base->scheme || target->host != base->host || target->port != base->port)
    return failf("cross-host polling location {}", quote(http::redactURL(location)));
  return originText(*base) + target->pathAndQuery;
}

Result<std::string> PollUntilDone(const Context& ctx, std::string_view host, std::string_view location,
                                  std::string_view answeredURL, std::chrono::nanoseconds limit,
                                  const http::ClientOptions& given, ModeProgress* progress) {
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
  std::string answered(answeredURL);
  std::chrono::nanoseconds wait = kFirstWait;

  while (ctx.now() <= deadline) {
    auto url = pollingURL(*base, answered, current);
    if (!url) return fail(url.error());
    auto answer = http::DoRawFullAt(ctx, *url, "GET", http::BodyValue(), client);
    if (!answer) return fail(answer.error());
    if (answer->StatusCode != 202) return std::move(answer->Body);
    // A new location is relative to this poll; an unchanged one stays relative to where it came from.
    if (std::string next = answer->Header.get("Location"); !next.empty()) {
      current = std::move(next);
      answered = answer->URL.empty() ? *url : answer->URL;
    }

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
