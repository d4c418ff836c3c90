#pragma once
// `auth login`: the command, its run step and its options.
#include <memory>
#include <string>

#include "cli/command.h"
#include "runtime/factory.h"
#include "support/error.h"

namespace ferno::auth {

using runtime::Factory;

std::unique_ptr<cli::Command> newLogin(std::shared_ptr<const Factory> f);

// Bound to the login command's own flags.
struct LoginOptions {
  std::string AuthType;
  std::string Provider;
  bool WithToken = false;
  bool DeviceAuth = false;
  bool SkipValidate = false;
  bool Keyring = false;
};

// Takes the manifest, the hosts store and the transport from `f`.
Status runLogin(cli::Command& cmd, const runtime::Factory& f, const LoginOptions& options);

// Whether a failed check is a refused certificate or handshake: the transport's TLS kind, or the
// peer's "tls:" alert in the text; never an error answer.
bool isTLSFailure(const Error& err);

}  // namespace ferno::auth
