#pragma once
// Where the program keeps its per-user configuration.
#include <string>

#include "support/error.h"

namespace ferno::config {

// The configuration directory of the active manifest's program: the variable named by
// config_dir_env, else $XDG_CONFIG_HOME/<config_dir>, else $HOME/.config/<config_dir>.
Result<std::string> configDir();
// configDir() joined with "hosts.yml".
Result<std::string> hostsPath();

}  // namespace ferno::config
