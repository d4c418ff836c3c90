/*
 * Runs an OAuth device login against the host: one start request, then repeated token requests
 * until one ends the login. Both answers go through a reader that tolerates missing and null
 * members but reports the first one of a wrong type. The start answer's device code, interval and
 * expiry drive the polling loop, and the resulting token is turned into a host entry. Nothing is
 * stored here; the entry goes back to the caller.
 */
#include "auth/device_login.h"

#include <algorithm>
#include <limits>
#include <rapidjson/document.h>

#include "http/body_encoding.h"
#include "http/client.h"
#include "runtime/oauth_refresh.h"
#include "support/json_value.h"
#include "support/out_stream.h"
#include "support/quote.h"
#include "support/text.h"

namespace ferno::auth {
namespace {

using SteadyClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kRequestTimeout = 10s;
// This and the next value stand in when the start answer leaves out its interval or expiry, or
// gives one below 1.
constexpr std::int64_t kDefaultIntervalSeconds = 5;
constexpr std::int64_t kDefaultExpirySeconds = 600;
constexpr std::int64_t kSlowDownSeconds = 5;

// Seconds from the server as a clock duration; absurd values saturate instead of overflowing.
SteadyClock::duration secondsDuration(std::int64_t seconds) {
  // A quarter of the clock's range leaves room to add the result to the current time without
  // overflow. With nanosecond ticks in 64 bits the limit is about 2.3 billion seconds, or some 73
  // years; negative input becomes 0.
  constexpr std::int64_t limit =
      std::chrono::duration_cast<std::chrono::seconds>(SteadyClock::duration::max()).count() / 4;
  return std::chrono::seconds(std::clamp<std::int64_t>(seconds, 0, limit));
}

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  // Two numbers can only overflow when they share a sign, so the sign of b alone tells which end
  // was passed.
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  return sum;
}

const char* kindName(const rapidjson::Value& v) {
  switch (v.GetType()) {
    case rapidjson::kNullType: return "null";
    case rapidjson::kFalseType:
    case rapidjson::kTrueType: return "bool";
    case rapidjson::kObjectType: return "object";
    case rapidjson::kArrayType: return "array";
    case rapidjson::kStringType: return "string";
    case rapidjson::kNumberType: return "number";
  }
  return "value";
}

// Reads typed members of a decoded object, remembering the first mismatch.
class MemberReader {
 public:
  explicit MemberReader(const rapidjson::Value& object) : object_(object) {}

  // A missing or null member leaves the target as it was, which is how the structs keep their
  // defaults. A mismatch doesn't stop later reads, so callers must check status() before using the
  // result.
  void string(const char* key, std::string& into) {
    const rapidjson::Value* v = findMember(object_, key);
    if (v == nullptr || v->IsNull()) return;
    if (!v->IsString()) return mismatch(*v, key, "string");
    into = std::string(stringOf(*v));
  }

  void int64(const char* key, std::int64_t& into) {
    const rapidjson::Value* v = findMember(object_, key);
    if (v == nullptr || v->IsNull()) return;
    // This tests the parsed form: 600 passes, while 600.0, the string "600" or a number beyond 64
    // bits is a mismatch.
    if (!v->IsInt64()) return mismatch(*v, key, "int64");
    into = v->GetInt64();
  }

  void stringMap(const char* key, std::optional<std::map<std::string, std::string>>& into) {
    const rapidjson::Value* v = findMember(object_, key);
    if (v == nullptr || v->IsNull()) return;
    if (!v->IsObject()) return mismatch(*v, key, "map of strings");
    // Collected aside and moved in at the end, so a bad value never leaves a half-filled map. An
    // empty object still sets the optional, unlike a missing member.
    std::map<std::string, std::string> values;
    for (const auto* member : sortedMembers(*v)) {
      const rapidjson::Value& value = member->value;
      if (value.IsNull()) {
        values[std::string(stringOf(member->name))];
        continue;
      }
      if (!value.IsString()) return mismatch(value, key, "map of strings");
      values[std::string(stringOf(member->name))] = std::string(stringOf(value));
    }
    into = std::move(values);
  }

  Status status() const {
    if (error_) return fail(*error_);
    return {};
  }

 private:
  void mismatch(const rapidjson::Value& v, const char* key, const char* want) {
    if (!error_) error_ = errorf("cannot decode {} into member {} of type {}", kindName(v), quote(key), want);
  }

  const rapidjson::Value& object_;
  std::optional<Error> error_;
};

// The decoded document when it is an object or null (null reads as all zero values).
Result<rapidjson::Document> decodeObject(std::string_view body, const char* what) {
  VORN_ASSIGN_OR_RETURN(rapidjson::Document doc, decodeJSON(body));
  if (!doc.IsObject() && !doc.IsNull()) return failf("cannot decode {} into the {}", kindName(doc), what);
  return doc;
}

http::ClientOptions endpointOptions(bool insecure) {
  http::ClientOptions options;
  options.Insecure = insecure;
  options.Timeout = kRequestTimeout;
  // The device code and the client id must not be re-sent to wherever a redirect points.
  options.FollowRedirects = false;
  return options;
}

}  // namespace

Result<oauthDeviceStartResponse> decodeDeviceStartResponse(std::string_view body) {
  VORN_ASSIGN_OR_RETURN(const rapidjson::Document doc, decodeObject(body, "start response"));
  oauthDeviceStartResponse out;
  if (doc.IsNull()) return out;
  MemberReader read(doc);
  read.string("device_code", out.DeviceCode);
  read.string("user_code", out.UserCode);
  read.string("verification_uri", out.VerificationURI);
  read.string("verification_uri_complete", out.VerificationURIComplete);
  read.int64("interval", out.Interval);
  read.int64("expires_in", out.ExpiresIn);
  VORN_TRY(read.status());
  return out;
}

Result<oauthDeviceTokenResponse> decodeDeviceTokenResponse(std::string_view body) {
  VORN_ASSIGN_OR_RETURN(const rapidjson::Document doc, decodeObject(body, "token response"));
  oauthDeviceTokenResponse out;
  if (doc.IsNull()) return out;
  MemberReader read(doc);
  read.string("status", out.Status);
  read.string("error", out.Error);
  read.string("access_token", out.AccessToken);
  read.string("refresh_token", out.RefreshToken);
  read.int64("expires_in", out.ExpiresIn);
  read.stringMap("user", out.User);
  VORN_TRY(read.status());
  return out;
}

Result<oauthDeviceTokenResponse> pollOAuthDeviceToken(const cli::Command& cmd, std::string_view host,
                                                      std::string_view tokenPath,
                                                      const oauthDeviceStartResponse& start, bool insecure) {
  const Context& ctx = cmd.context();
  // Fixed once, before the first poll, so a slower interval doesn't extend the login's lifetime.
  const auto deadline =
      ctx.now() + secondsDuration(start.ExpiresIn < 1 ? kDefaultExpirySeconds : start.ExpiresIn);
  std::int64_t interval = start.Interval < 1 ? kDefaultIntervalSeconds : start.Interval;
  const http::ClientOptions options = endpointOptions(insecure);

  for (;;) {
    // Checked before each request and not during the wait: with a 600 second expiry, a wait ending
    // at 601 gives up without another poll. The first poll goes out at once.
    if (ctx.now() > deadline) return fail("oauth login expired");

    rapidjson::Document request(rapidjson::kObjectType);
    request.AddMember("device_code", jsonString(start.DeviceCode, request.GetAllocator()), request.GetAllocator());
    std::string errorBody;
    auto sent = http::DoRaw(ctx, host, "POST", tokenPath, http::JSONBody(std::move(request)),
                            options, &errorBody);
    std::optional<Error> requestError;
    if (!sent) requestError = sent.error();
    // A pending login is commonly reported with an HTTP error status, so a failed request's body
    // is decoded like a normal answer, and the request error is held back until the body gives no
    // usable code.
    const std::string& body = sent ? *sent : errorBody;

    if (body.empty()) {
      if (requestError) return fail(wrap(*requestError, "poll oauth login"));
      return fail("decode oauth token response: empty response");
    }
    auto answer = decodeDeviceTokenResponse(body);
    if (!answer) {
      // An undecodable body, such as a proxy's HTML error page, is reported as the failed request
      // when there was one, since that says more than a JSON error.
      if (requestError) return fail(wrap(*requestError, "poll oauth login"));
      return fail(wrap(answer.error(), "decode oauth token response"));
    }
    // A token is success whatever the status code said.
    if (!answer->AccessToken.empty()) return std::move(*answer);

    // Status wins when both are filled. The checks below accept the short codes and the standard
    // OAuth ones from either member.
    const std::string& code = answer->Status.empty() ? answer->Error : answer->Status;
    if (code == "denied" || code == "access_denied") return fail("oauth login denied");
    if (code == "expired" || code == "expired_token") return fail("oauth login expired");
    if (code == "slow_down") {
      // The increase lasts for the rest of the login: from 5 seconds, two such answers give 10 and
      // then 15.
      interval = saturatingAdd(interval, kSlowDownSeconds);
    } else if (code.empty()) {
      // A successful answer with neither token nor code falls through to the wait and is treated
      // as still pending.
      if (requestError) return fail(wrap(*requestError, "poll oauth login"));
    } else if (code != "pending" && code != "authorization_pending") {
      if (requestError) return fail(wrap(*requestError, "poll oauth login"));
      return failf("oauth login failed with status {}", quote(code));
    }
    VORN_TRY(ctx.wait(secondsDuration(interval)));
  }
}

Result<config::HostEntry> oauthDeviceLogin(const cli::Command& cmd, const config::Manifest& manifest,
                                           std::string_view host, std::string_view provider, bool insecure) {
  const auto& login = manifest.Auth.Login;
  if (!login || login->Type != "oauth_device")
    return fail("auth.login with type oauth_device is required for --auth-type oauth");
  const std::string hint(trimSpace(provider));

  rapidjson::Document request(rapidjson::kObjectType);
  auto& alloc = request.GetAllocator();
  request.AddMember("hostname", jsonString(host, alloc), alloc);
  if (!hint.empty()) request.AddMember("provider", jsonString(hint, alloc), alloc);
  VORN_ASSIGN_OR_RETURN_WRAP(const std::string started,
                             http::DoRaw(cmd.context(), host, "POST", login->StartPath,
                                         http::JSONBody(std::move(request)), endpointOptions(insecure)),
                             "start oauth login");
  VORN_ASSIGN_OR_RETURN_WRAP(const oauthDeviceStartResponse start, decodeDeviceStartResponse(started),
                             "decode oauth start response");
  if (start.DeviceCode.empty()) return fail("oauth start response missing device_code");
  // The complete form usually includes the user code, so it is preferred; either one is enough.
  const std::string& url = start.VerificationURIComplete.empty() ? start.VerificationURI
                                                                 : start.VerificationURIComplete;
  if (url.empty()) return fail("oauth start response missing verification_uri");

  OutStream& err = cmd.err();
  err << "Open this URL to authenticate: " << terminalSafe(url) << '\n';
  if (!start.UserCode.empty()) err << "Code: " << terminalSafe(start.UserCode) << '\n';
  // Flushed now because polling blocks next, and the user must see the link and code to approve
  // the login.
  err << ferno::flush;

  VORN_ASSIGN_OR_RETURN(const auto token, pollOAuthDeviceToken(cmd, host, login->TokenPath, start, insecure));

  config::HostEntry entry;
  entry.AuthType = "bearer";
  entry.LoginType = "oauth_device";
  entry.LoginProvider = hint;
  entry.OAuthToken = token.AccessToken;
  entry.OAuthRefreshToken = token.RefreshToken;
  entry.Insecure = insecure;
  // Turns a lifetime into an absolute time: at 1,700,000,000 with 3600 seconds left it stores
  // 1,700,003,600. Zero means the server gave no positive lifetime, and a huge one stops at the
  // largest value.
  entry.OAuthExpiresAt = token.ExpiresIn > 0 ? saturatingAdd(cmd.context().clock().unixSeconds(), token.ExpiresIn) : 0;
  // An empty email falls back to the name; with neither, User stays empty.
  if (token.User) {
    const auto& user = *token.User;
    auto email = user.find("email");
    if (email != user.end() && !email->second.empty()) {
      entry.User = email->second;
    } else if (auto name = user.find("name"); name != user.end()) {
      entry.User = name->second;
    }
  }
  return entry;
}

}  // namespace ferno::auth
