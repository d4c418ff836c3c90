#pragma once
// Drives the auth commands in-process: a temporary HOME and configuration directory, a bound
// manifest, a root with the global flags of the real root, and string streams.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "config/config_dir.h"
#include "config/hosts.h"
#include "config/manifest.h"
#include "runtime/factory.h"
#include "support/error.h"
#include "support/in_stream.h"
#include "tests/testkit/scoped_env.h"
#include "tests/testkit/temp_dir.h"

namespace ferno::auth::testing {

// The manifest compiled into this build.
std::shared_ptr<config::Manifest> buildManifest();
// This build's manifest plus an auth.login block for device login and refresh.
std::shared_ptr<config::Manifest> deviceLoginManifest();
std::shared_ptr<config::Manifest> loadManifest(const std::string& yaml);

// A temporary HOME and VORN_CONFIG_DIR (restored and removed at the end), and a bound manifest.
class AuthEnv {
 public:
  explicit AuthEnv(std::shared_ptr<config::Manifest> manifest = buildManifest());
  ~AuthEnv();
  AuthEnv(const AuthEnv&) = delete;
  AuthEnv& operator=(const AuthEnv&) = delete;

  const std::string& configDir() const { return configDir_; }
  std::string hostsFile() const { return configDir_ + "/hosts.yml"; }
  bool hostsFileExists() const;
  std::string hostsFileText() const;
  // The octal permission bits of the hosts file.
  unsigned hostsFileMode() const;
  config::Hosts loadHosts() const;
  // Stores entries as a login would have.
  void store(const std::vector<std::pair<std::string, config::HostEntry>>& entries) const;
  const std::shared_ptr<config::Manifest>& manifest() const { return manifest_; }

 private:
  testkit::TempDir dir_;
  std::string configDir_;
  testkit::ScopedEnv env_;
  std::shared_ptr<config::Manifest> manifest_;
};

struct RunResult {
  Status status;
  std::string out;
  std::string err;
};

// A root like the real one (--hostname, -o/--output, hidden --insecure and --debug) holding the
// auth group and the hidden login.
// The real parts (runtime::newFactory) for `manifest`; the hosts store follows AuthEnv's folder.
std::shared_ptr<const runtime::Factory> factoryFor(std::shared_ptr<config::Manifest> manifest);
std::unique_ptr<cli::Command> makeRoot(std::shared_ptr<config::Manifest> manifest);

// Runs `vorn <args...>` with `input` on standard input (and the given context, when there is one).
RunResult run(const std::shared_ptr<config::Manifest>& manifest, std::vector<std::string> args,
              const std::string& input = "", const Context* context = nullptr);
// The same with `input` as standard input.
RunResult run(const std::shared_ptr<config::Manifest>& manifest, std::vector<std::string> args,
              ferno::InStream& input);

}  // namespace ferno::auth::testing
