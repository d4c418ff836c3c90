#pragma once
// OAuth device login: ask the host to start a login, show the URL and code, and poll the token
// endpoint until the login is approved, denied or expired.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "cli/command.h"
#include "config/hosts.h"
#include "config/manifest.h"
#include "support/error.h"

namespace ferno::auth {

// The start endpoint's answer (other members are ignored).
struct oauthDeviceStartResponse {
  std::string DeviceCode;
  std::string UserCode;
  std::string VerificationURI;
  std::string VerificationURIComplete;
  std::int64_t Interval = 0;   // seconds between polls
  std::int64_t ExpiresIn = 0;  // seconds until the device code expires
};

// The token endpoint's answer (other members are ignored).
struct oauthDeviceTokenResponse {
  std::string Status;
  std::string Error;
  std::string AccessToken;
  std::string RefreshToken;
  std::int64_t ExpiresIn = 0;
  std::optional<std::map<std::string, std::string>> User;  // absent when the answer has none
};

// Typed decoding of the two answers: exactly one JSON value; a member of the wrong type fails, null
// leaves the zero value.
Result<oauthDeviceStartResponse> decodeDeviceStartResponse(std::string_view body);
Result<oauthDeviceTokenResponse> decodeDeviceTokenResponse(std::string_view body);

// Runs the whole login for the normalised host and returns the bearer entry to store. Needs the
// manifest's auth.login block of type oauth_device. Prompts go to the command's error stream; waits
// end early when the command's context is cancelled; time is read from the context's clock.
Result<config::HostEntry> oauthDeviceLogin(const cli::Command& cmd, const config::Manifest& manifest,
                                           std::string_view host, std::string_view provider, bool insecure);

// Polls the token endpoint with the start answer's device code, interval and expiry until the login
// ends one way or another.
Result<oauthDeviceTokenResponse> pollOAuthDeviceToken(const cli::Command& cmd, std::string_view host,
                                                      std::string_view tokenPath,
                                                      const oauthDeviceStartResponse& start, bool insecure);

}  // namespace ferno::auth
