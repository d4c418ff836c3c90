#include "auth/auth_command.h"

#include "auth/login_command.h"

namespace ferno::auth {

std::unique_ptr<cli::Command> NewCommand(std::shared_ptr<const Factory> f) {
  auto group = cli::newCommand("auth", "Authenticate " + f->Manifest->CLI.Name + " with a host");
  // Made when first asked for: most runs never look inside `auth`.
  group->setDeferredChildren(
      [f](cli::Command& self) {
        self.addCommand(newLogin(f));
        self.addCommand(newStatus(f));
        self.addCommand(newLogout(f));
        self.addCommand(newSwitch(f));
        self.addCommand(newToken(f));
      },
      /*hasAvailableChild=*/true);
  return group;
}

std::unique_ptr<cli::Command> NewHiddenLoginCommand(std::shared_ptr<const Factory> f) {
  auto login = newLogin(std::move(f));
  login->setHidden();
  return login;
}

}  // namespace ferno::auth
