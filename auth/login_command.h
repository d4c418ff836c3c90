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
};

Status runLogin(cli::Command& cmd, const config::Manifest& manifest, const LoginOptions& options);

// Whether a failed check looks like the server's certificate was refused.
bool isTLSFailure(const Error& err);

}  // namespace ferno::auth
