/*
 * Builds a small command tree around the auth commands and runs it inside the test process. An
 * AuthEnv comes first: it points the environment at a temporary folder and binds the manifest,
 * which the hosts helpers and the commands then rely on. Each run builds a new root, feeds it
 * arguments, input and perhaps a context, and returns the status with the captured text. Setup
 * failures throw, while a command's own failure comes back in the result.
 */
#include "tests/auth/auth_harness.h"

#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "auth/auth_command.h"
#include "cli/global_flags.h"
#include "config/active_manifest.h"
#include "config/embedded_manifest.h"
#include "support/in_stream.h"
#include "support/out_stream.h"
#include "support/standard_streams.h"

namespace ferno::auth::testing {

// Throws on a bad manifest, so a test stops at its setup with the loader's message.
std::shared_ptr<config::Manifest> loadManifest(const std::string& yaml) {
  auto m = config::Load(yaml);
  if (!m) throw std::runtime_error("manifest: " + m.error().text());
  return *m;
}

std::shared_ptr<config::Manifest> buildManifest() { return loadManifest(std::string(config::kEmbeddedManifest)); }

// The added lines are indented by two spaces, so they join the top-level block that ends the
// embedded manifest. This holds only while that block is `auth`.
std::shared_ptr<config::Manifest> deviceLoginManifest() {
  return loadManifest(std::string(config::kEmbeddedManifest) +
                      "  login:\n"
                      "    type: oauth_device\n"
                      "    start_path: /oauth/device\n"
                      "    token_path: /oauth/token\n"
                      "    refresh_path: /oauth/refresh\n");
}

// The folder member is declared before the path and the environment, so it exists when they are
// set up and goes after them. Clearing the host and token variables keeps the developer's own
// settings out of the tests. Environment and binding belong to the whole process, so two of these
// must not overlap.
AuthEnv::AuthEnv(std::shared_ptr<config::Manifest> manifest)
    : configDir_(dir_ / "config"), manifest_(std::move(manifest)) {
  env_.set("HOME", dir_ / "home");
  env_.set("VORN_CONFIG_DIR", configDir_);
  env_.unset("XDG_CONFIG_HOME");
  env_.unset("VORN_HOST");
  env_.unset("VORN_TOKEN");
  config::Bind(manifest_);
}

AuthEnv::~AuthEnv() { config::Bind(nullptr); }

bool AuthEnv::hostsFileExists() const { return std::filesystem::exists(hostsFile()); }

// A missing file reads as empty text; hostsFileExists() tells the two apart.
std::string AuthEnv::hostsFileText() const {
  std::ifstream in(hostsFile(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Returns 0 when the file can't be examined. The mask drops the file type: a regular file with
// mode 0100600 gives 0600.
unsigned AuthEnv::hostsFileMode() const {
  struct stat st {};
  if (::stat(hostsFile().c_str(), &st) != 0) return 0;
  return st.st_mode & 0777;
}

config::Hosts AuthEnv::loadHosts() const {
  auto hosts = config::LoadHosts();
  if (!hosts) throw std::runtime_error("load hosts: " + hosts.error().text());
  return std::move(*hosts);
}

// Loads first and then adds, so entries stored earlier are kept.
void AuthEnv::store(const std::vector<std::pair<std::string, config::HostEntry>>& entries) const {
  auto hosts = loadHosts();
  for (const auto& [name, entry] : entries) hosts.Set(name, entry);
  if (auto saved = hosts.Save(); !saved) throw std::runtime_error("save hosts: " + saved.error().text());
}

std::shared_ptr<const runtime::Factory> factoryFor(std::shared_ptr<config::Manifest> manifest) {
  return runtime::newFactory(std::move(manifest), standardOutput(), standardError(), standardInput());
}

// Both commands share one factory. Usage and error printing are silenced, so a failure is seen in
// the returned status and the error text holds only what the commands wrote.
std::unique_ptr<cli::Command> makeRoot(std::shared_ptr<config::Manifest> manifest) {
  const auto f = factoryFor(manifest);
  auto root = cli::newCommand(manifest->CLI.Name, manifest->CLI.Short);
  root->setSilenceUsage().setSilenceErrors();
  cli::addGlobalFlags(*root, manifest->CLI.HostEnv);
  root->addGroup("auth", "Authentication:");
  auto group = NewCommand(f);
  group->setGroupId("auth");
  root->addCommand(std::move(group));
  root->addCommand(NewHiddenLoginCommand(f));
  return root;
}

namespace {

// Builds a new root for each run so that flags parsed in one run can't leak into the next. The
// streams set here are the ones the result is read from.
RunResult runWith(const std::shared_ptr<config::Manifest>& manifest, std::vector<std::string> args,
                  ferno::InStream& in, const Context* context) {
  auto root = makeRoot(manifest);
  ferno::StringOutStream out, err;
  root->setArgs(std::move(args)).setOut(out).setErr(err).setIn(in);
  if (context) root->setContext(*context);
  Status status = root->execute();
  return RunResult{std::move(status), out.str(), err.str()};
}

}  // namespace

RunResult run(const std::shared_ptr<config::Manifest>& manifest, std::vector<std::string> args,
              const std::string& input, const Context* context) {
  ferno::StringInStream in(input);
  return runWith(manifest, std::move(args), in, context);
}

RunResult run(const std::shared_ptr<config::Manifest>& manifest, std::vector<std::string> args,
              ferno::InStream& input) {
  return runWith(manifest, std::move(args), input, nullptr);
}

}  // namespace ferno::auth::testing
