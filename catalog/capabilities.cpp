/*
 * Keeps a set of names in one comma-separated annotation on a command. Reads split the text and
 * then normalise it; attaching reads the names, adds one, normalises and writes the whole
 * annotation back, so attaching the same name twice leaves one copy.
 */
#include "catalog/capabilities.h"

#include <algorithm>

#include "catalog/catalog.h"
#include "support/text.h"

namespace ferno::catalog {

std::vector<std::string> capabilitiesFromAnnotation(const cli::Command& cmd) {
  const auto& annotations = cmd.annotations();
  auto it = annotations.find(std::string(kCapabilitiesAnnotation));
  if (it == annotations.end() || it->second.empty()) return {};
  std::vector<std::string> names;
  for (std::string_view part : splitString(it->second, ",")) names.emplace_back(part);
  return names;
}

std::vector<std::string> normalizeCapabilities(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const std::string& name : names) {
    std::string trimmed(trimSpace(name));
    if (!trimmed.empty()) out.push_back(std::move(trimmed));
  }
  // Sorting must come first, since unique drops only neighbouring repeats: "b, a,,b" ends as a, b.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<std::string> Capabilities(const cli::Command& cmd) {
  return normalizeCapabilities(capabilitiesFromAnnotation(cmd));
}

// The stored names are trimmed but `name` is not, so " a" never matches.
bool HasCapability(const cli::Command& cmd, std::string_view name) {
  const auto names = Capabilities(cmd);
  return std::find(names.begin(), names.end(), name) != names.end();
}

void AttachCapability(cli::Command* cmd, std::string_view name) {
  if (!cmd || name.empty()) return;
  auto names = capabilitiesFromAnnotation(*cmd);
  names.emplace_back(name);
  cmd->setAnnotation(std::string(kCapabilitiesAnnotation), joinStrings(normalizeCapabilities(names), ","));
}

}  // namespace ferno::catalog
