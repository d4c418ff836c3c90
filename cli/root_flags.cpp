/*
 * Looks a flag up by name on the command's root and checks its kind before the typed read, so a
 * missing or different kind of flag yields the default.
 */
#include "cli/root_flags.h"

namespace ferno::cli {

std::string rootStringFlag(const Command& cmd, std::string_view name) {
  const Flag* flag = cmd.root().persistentFlags().lookup(name);
  if (flag == nullptr || flag->kind() != FlagKind::String) return {};
  return flag->stringValue();
}

bool rootBoolFlag(const Command& cmd, std::string_view name) {
  const Flag* flag = cmd.root().persistentFlags().lookup(name);
  return flag != nullptr && flag->kind() == FlagKind::Bool && flag->boolValue();
}

}  // namespace ferno::cli
