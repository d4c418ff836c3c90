/*
 * Assembles the auth command group, giving each subcommand shared ownership of one factory. The
 * hidden login comes from the same constructor as the visible one, but as its own command object
 * with separate flag values.
 */
#include "auth/auth_command.h"

#include "auth/login_command.h"
#include "auth/status_command.h"
#include "auth/switch_command.h"
#include "auth/token_command.h"

namespace ferno::auth {

std::unique_ptr<cli::Command> NewCommand(std::shared_ptr<const Factory> f) {
  auto group = cli::newCommand("auth", "Authenticate " + f->Manifest->CLI.Name + " with a host");
  group->addCommand(newLogin(f));
  group->addCommand(newStatus(f));
  group->addCommand(newLogout(f));
  group->addCommand(newSwitch(f));
  group->addCommand(newToken(f));
  return group;
}

std::unique_ptr<cli::Command> NewHiddenLoginCommand(std::shared_ptr<const Factory> f) {
  auto login = newLogin(std::move(f));
  login->setHidden();
  return login;
}

}  // namespace ferno::auth
