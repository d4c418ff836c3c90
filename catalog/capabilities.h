#pragma once
// The program's capabilities, kept on a command (the root) as one annotation.
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"

namespace ferno::catalog {

// Capabilities are stored on a command as one comma-separated annotation.
// Adds `name` (nothing happens for a null command or an empty name).
void AttachCapability(cli::Command* cmd, std::string_view name);
// The command's capabilities, normalised.
std::vector<std::string> Capabilities(const cli::Command& cmd);
bool HasCapability(const cli::Command& cmd, std::string_view name);
// The annotation split at every comma; empty without one.
std::vector<std::string> capabilitiesFromAnnotation(const cli::Command& cmd);
// Trimmed, without empty and repeated names, in ascending byte order.
std::vector<std::string> normalizeCapabilities(const std::vector<std::string>& names);

}  // namespace ferno::catalog
