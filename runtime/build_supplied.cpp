// Which parameters count as supplied: given on the command line, defaulted, or (secrets) given
// through a sibling flag.
#include "runtime/build_supplied.h"

#include <fmt/format.h>

#include "runtime/safe_input.h"

namespace ferno::runtime {

bool flagChangedOrDefault(const cli::Command& cmd, const ParamSpec& param) {
  if (cmd.flags().changed(param.Flag) || !param.Default.empty()) return true;
  if (!isSensitiveStringParam(param)) return false;
  for (std::string_view suffix : {kSafeInputEnvSuffix, kSafeInputFileSuffix, kSafeInputStdinSuffix})
    if (cmd.flags().changed(fmt::format("{}{}", param.Flag, suffix))) return true;
  return false;
}

std::set<std::string, std::less<>> operationChangedFlags(const cli::Command& cmd, std::span<const ParamSpec> params) {
  std::set<std::string, std::less<>> changed;
  for (const ParamSpec& param : params) {
    if (!flagChangedOrDefault(cmd, param)) continue;
    changed.emplace(param.Name);
    changed.emplace(param.Flag);
  }
  return changed;
}

}  // namespace ferno::runtime
