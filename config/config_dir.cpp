#include "config/config_dir.h"

#include <filesystem>

#include "config/active_manifest.h"
#include "support/env.h"

namespace ferno::config {

Result<std::string> configDir() {
  const auto manifest = Active();
  if (auto dir = envValue(manifest->CLI.ConfigDirEnv); !dir.empty()) return dir;
  namespace fs = std::filesystem;
  if (auto xdg = envValue("XDG_CONFIG_HOME"); !xdg.empty()) return (fs::path(xdg) / manifest->CLI.ConfigDir).string();
  // Only $HOME names the home directory, on every platform, so the location is predictable.
  auto home = envValue("HOME");
  if (home.empty()) return fail("$HOME is not defined");
  return (fs::path(home) / ".config" / manifest->CLI.ConfigDir).string();
}

Result<std::string> hostsPath() {
  auto dir = configDir();
  if (!dir) return fail(dir.error());
  return (std::filesystem::path(*dir) / "hosts.yml").string();
}

}  // namespace ferno::config
