/*
 * Implements the login command: it settles the host and the kind of credential, obtains the
 * credential from a prompt, standard input or the device login, checks it against the server
 * unless told not to, and stores it. One HostEntry is filled along the way and moved into the
 * hosts store at the end. Nothing is stored until the credential has been obtained and any check
 * has passed, so a failure before that leaves a previous login as it was.
 */
#include "auth/login_command.h"

#include <fmt/format.h>

#include "auth/device_login.h"
#include "auth/secret_input.h"
#include "auth/validate.h"
#include "cli/global_flags.h"
#include "config/host_secrets.h"
#include "config/hosts.h"
#include "http/http_error.h"
#include "http/redact.h"
#include "http/transport_failure.h"
#include "runtime/credentials.h"
#include "support/out_stream.h"
#include "support/quote.h"
#include "support/text.h"

namespace ferno::auth {
namespace {

// Only offered in the prompt; when the user just presses Enter and the manifest names no header,
// the stored field stays empty.
constexpr std::string_view kDefaultAPIKeyHeader = "X-API-Key";

Status readBearer(const PromptIO& io, const LoginOptions& options, config::HostEntry& entry) {
  auto token = readToken(io, options.WithToken);
  if (!token) return fail(token.error());
  if (token->empty()) return fail("empty token");
  entry.OAuthToken = std::move(*token);
  return {};
}

Status readAPIKey(const PromptIO& io, const config::Manifest& manifest, const LoginOptions& options,
                  config::HostEntry& entry) {
  auto key = readSecret(io, "API key", options.WithToken);
  if (!key) return fail(key.error());
  if (key->empty()) return fail("empty API key");
  entry.APIKey = std::move(*key);
  entry.APIKeyHeader = manifest.Auth.APIKeyHeader;
  // With --with-token the header isn't asked for and stays the manifest's.
  if (options.WithToken) return {};
  const std::string current = entry.APIKeyHeader.empty() ? std::string(kDefaultAPIKeyHeader) : entry.APIKeyHeader;
  io.prompts << "? Header name [" << current << "]: " << ferno::flush;
  auto answer = readLine(io.in);
  if (!answer) return fail(answer.error());
  if (auto header = trimSpace(*answer); !header.empty()) entry.APIKeyHeader = std::string(header);
  return {};
}

Status readBasic(const PromptIO& io, config::HostEntry& entry) {
  io.prompts << "? Username: " << ferno::flush;
  auto user = readLine(io.in);
  if (!user) return fail(user.error());
  entry.BasicUser = std::string(trimSpace(*user));
  if (entry.BasicUser.empty()) return fail("empty username");
  // The password never comes from the whole of standard input; an empty one is accepted.
  auto password = readSecret(io, "Password", false);
  if (!password) return fail(password.error());
  entry.BasicPassword = std::move(*password);
  return {};
}

Error validationFailure(const Error& cause, const std::string& name, bool insecure) {
  // The hint to use --insecure helps only while verification is on; once the flag is set, even a
  // TLS failure gets the plain wrapped error.
  if (!insecure && isTLSFailure(cause))
    return Error(fmt::format("credential validation failed against {}: {}\n\n"
                             "The server uses a self-signed or non-standard certificate.\n"
                             "Re-run with --insecure to skip TLS verification (the choice is persisted per host)",
                             http::redactHost(name), cause.text()),
                 {cause});
  return wrap(cause, "credential validation failed against " + http::redactHost(name));
}

}  // namespace

bool isTLSFailure(const Error& err) {
  // The peer's own TLS alert, in the wording other clients report it.
  if (err.text().find("tls:") != std::string::npos) return true;
  // An error answer's body could say anything; only a failed connection counts.
  if (find<http::HTTPError>(err) != nullptr) return false;
  return http::isTransportFailure(err, http::TransportFailureKind::TLS);
}

Status runLogin(cli::Command& cmd, const runtime::Factory& f, const LoginOptions& options) {
  const config::Manifest& manifest = *f.Manifest;
  std::string host = cli::globalFlags(cmd).hostname;
  const bool insecure = cli::globalFlags(cmd).insecure;
  const PromptIO io = promptIO(cmd);
  // Only a warning: the login goes on and is stored, even though the environment's token takes
  // precedence over it.
  if (!runtime::envToken(f).empty())
    io.prompts << "! " << runtime::tokenEnv(f.Manifest->CLI) << " is set and will be used instead of the stored credential\n"
               << ferno::flush;

  // With --with-token standard input carries the secret, so the host can't be asked for there and
  // must come from --hostname.
  if (host.empty() && !options.WithToken) {
    io.prompts << "? Hostname: " << ferno::flush;
    auto answer = readLine(io.in);
    if (!answer) return fail(answer.error());
    host = std::string(trimSpace(*answer));
  }
  if (host.empty()) return fail("hostname is required (use --hostname)");

  // The normalised name is the key for the hosts store and the keyring as well as the host that is
  // validated.
  const std::string name = config::NormalizeHostname(host);
  std::string type = toLower(trimSpace(options.AuthType));
  if (options.DeviceAuth) {
    // Only an explicit --auth-type conflicts. If the manifest's default is apikey and the flag
    // wasn't given, --device-auth simply overrides that default.
    if (cmd.flags().changed("auth-type") && type != "oauth")
      return failf("--device-auth cannot be used with --auth-type {}", type);
    type = "oauth";
  }

  config::HostEntry entry;
  entry.AuthType = type;
  entry.Insecure = insecure;
  // An empty type takes the bearer path, but AuthType stays empty in the entry.
  if (type.empty() || type == "bearer") {
    VORN_TRY(readBearer(io, options, entry));
  } else if (type == "apikey") {
    VORN_TRY(readAPIKey(io, manifest, options, entry));
  } else if (type == "basic") {
    VORN_TRY(readBasic(io, entry));
  } else if (type == "oauth") {
    if (options.WithToken) return fail("--with-token cannot be used with --auth-type oauth");
    auto obtained = oauthDeviceLogin(cmd, manifest, name, options.Provider, insecure);
    if (!obtained) return fail(obtained.error());
    // Replaces the whole entry, so AuthType becomes bearer rather than oauth; the insecure choice
    // survives because it was passed in.
    entry = std::move(*obtained);
  } else {
    return failf("unknown auth type: {} (use bearer, apikey, basic, or oauth)", quote(type));
  }

  if (!options.SkipValidate) {
    auto applier = runtime::NewAuthFromHost(entry);
    if (!applier) return fail(applier.error());
    http::ClientOptions client;
    client.Insecure = insecure;
    client.Transport = runtime::baseTransport(f);
    auto display = validateWithAuth(cmd.context(), name, std::move(*applier),
                                    manifest.Auth.Validate, client);
    if (!display) return fail(validationFailure(display.error(), name, insecure));
    // An empty name from the server keeps the email or name that the device login may have
    // supplied.
    if (!display->empty()) entry.User = std::move(*display);
    // The display name is the server's text, shown as it is stored.
    if (!entry.User.empty()) io.prompts << paint(runtime::colourOf(f, io.prompts), &Palette::Success, "✓") << " Authenticated as " << terminalSafe(entry.User) << '\n' << ferno::flush;
  }

  auto hosts = f.Hosts();
  if (!hosts) return fail(hosts.error());
  // Read before Set replaces it; both the default flag and the keyring cleanup below need the old
  // entry.
  const std::optional<config::HostEntry> previous = hosts->Get(name);
  // Which host is the default is the user's choice of host, not part of the credential it replaces.
  if (previous) entry.Default = previous->Default;
  // The keyring is written before the hosts store is changed, so a failure here returns with the
  // saved hosts as they were.
  if (options.Keyring) {
    entry.SecretStore = std::string(config::kKeyringStore);
    // Never a quiet fall-back to the file: without a keyring nothing is stored at all.
    if (auto stored = config::storeKeyringSecrets(runtime::keyringOf(f), name, entry); !stored)
      return fail(wrap(stored.error(), "the OS keyring is not available, nothing was stored"));
  }
  hosts->Set(name, std::move(entry));
  VORN_TRY(hosts->Save());
  // Secrets of the replaced login that lived in the keyring are not left there.
  if (previous && config::secretsInKeyring(*previous) && !options.Keyring)
    VORN_TRY(config::deleteKeyringSecrets(runtime::keyringOf(f), name));
  io.prompts << paint(runtime::colourOf(f, io.prompts), &Palette::Success, "✓") << " Logged in to " << terminalSafe(http::redactHost(name)) << '\n' << ferno::flush;
  return {};
}

// The flags are bound to fields of options, and the run callback shares ownership of it, so the
// fields live as long as the command can run. Each call makes its own options, which keeps the
// visible and the hidden login apart.
std::unique_ptr<cli::Command> newLogin(std::shared_ptr<const Factory> f) {
  auto options = std::make_shared<LoginOptions>();
  auto login = cli::newCommand("login", "Authenticate with a host");
  cli::FlagSet& flags = login->flags();
  const std::string& defaultType = f->Manifest->Auth.DefaultType;
  flags.bind<std::string>(options->AuthType, "auth-type", defaultType,
                          defaultType.empty() ? "Authentication type: bearer (default), apikey, basic, oauth"
                                              : "Authentication type: bearer, apikey, basic, oauth");
  flags.bind<std::string>(options->Provider, "provider", "", "OAuth provider hint passed to the service");
  flags.bind<bool>(options->WithToken, "with-token", false, "Read token/key from stdin");
  flags.bind<bool>(options->DeviceAuth, "device-auth", false, "Use OAuth device login");
  flags.bind<bool>(options->SkipValidate, "skip-validate", false, "Do not validate credentials against the server");
  flags.bind<bool>(options->Keyring, "keyring", false, "Store the secret in the OS keyring instead of the hosts file");
  login->setRun([f, options](cli::Command& cmd, const std::vector<std::string>&) {
    return runLogin(cmd, *f, *options);
  });
  return login;
}

}  // namespace ferno::auth
