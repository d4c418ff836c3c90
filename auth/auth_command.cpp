#include "auth/auth_command.h"

#include "auth/login_command.h"
#include "config/active_manifest.h"

namespace ferno::auth {

std::string rootString(const cli::Command& cmd, std::string_view name) {
  const cli::Flag* flag = cmd.root().persistentFlags().lookup(name);
  if (flag == nullptr || flag->kind() != cli::FlagKind::String) return {};
  return flag->stringValue();
}

bool rootBool(const cli::Command& cmd, std::string_view name) {
  const cli::Flag* flag = cmd.root().persistentFlags().lookup(name);
  return flag != nullptr && flag->kind() == cli::FlagKind::Bool && flag->boolValue();
}

std::unique_ptr<cli::Command> NewCommand(std::shared_ptr<const config::Manifest> manifest) {
  auto group = cli::newCommand("auth", "Authenticate " + manifest->CLI.Name + " with a host");
  group->addCommand(newLogin(manifest));
  group->addCommand(newStatus(manifest));
  group->addCommand(newLogout(manifest));
  return group;
}

std::unique_ptr<cli::Command> NewHiddenLoginCommand(std::shared_ptr<const config::Manifest> manifest) {
  auto login = newLogin(std::move(manifest));
  login->setHidden();
  return login;
}

std::unique_ptr<cli::Command> NewAuthCommand() { return NewCommand(config::Active()); }

std::unique_ptr<cli::Command> NewLoginCommand() { return newLogin(config::Active()); }

}  // namespace ferno::auth
