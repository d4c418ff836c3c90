#pragma once
// Internal: the login run step and its options.
#include <string>

#include "cli/command.h"
#include "config/manifest.h"
#include "support/error.h"

namespace ferno::auth {

// Bound to the login command's own flags.
struct LoginOptions {
  std::string AuthType;
  std::string Provider;
  bool WithToken = false;
  bool DeviceAuth = false;
  bool SkipValidate = false;
  bool Keyring = false;
};

Status runLogin(cli::Command& cmd, const config::Manifest& manifest, const LoginOptions& options);

// Whether a failed check is a refused certificate or handshake: the transport's TLS kind, or the
// peer's "tls:" alert in the text; never an error answer.
bool isTLSFailure(const Error& err);

}  // namespace ferno::auth
