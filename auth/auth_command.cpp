#include "auth/auth_command.h"

#include "auth/login_command.h"
#include "config/active_manifest.h"

namespace ferno::auth {

std::unique_ptr<cli::Command> NewCommand(std::shared_ptr<const config::Manifest> manifest) {
  auto group = cli::newCommand("auth", "Authenticate " + manifest->CLI.Name + " with a host");
  // Made when first asked for: most runs never look inside `auth`.
  group->setDeferredChildren(
      [manifest](cli::Command& self) {
        self.addCommand(newLogin(manifest));
        self.addCommand(newStatus(manifest));
        self.addCommand(newLogout(manifest));
        self.addCommand(newSwitch(manifest));
        self.addCommand(newToken(manifest));
      },
      /*hasAvailableChild=*/true);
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
