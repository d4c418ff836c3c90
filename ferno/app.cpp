#include "ferno/app.h"

#include <fmt/format.h>

#include "auth/auth_command.h"
#include "cli/args.h"
#include "cli/completion_command.h"
#include "cli/global_flags.h"
#include "config/active_manifest.h"
#include "support/context.h"
#include "ferno/catalog_commands.h"
#include "ferno/mcp_command.h"
#include "ferno/update.h"
#include "ferno/verify.h"
#include "ferno/version.h"
#include "output/formatter.h"
#include "output/json_result.h"
#include "runtime/api_command.h"

namespace ferno {
namespace {

// A runtime format string with four placeholders, filled in order by NewApp: the heading, then the
// program name three times. A placeholder without an argument makes fmt throw while the root is
// being built.
constexpr std::string_view kBanner =
    "{}\n"
    "\n"
    "For agents:\n"
    "  {} commands --json           machine-readable command catalog\n"
    "  {} commands show <path...>   precise spec for one command\n"
    "  {} search \"<intent>\"         find commands by keyword\n";

// Adds the hidden `__ferno` meta command to `root`: version, verify and shell completion.
void addMetaCommand(cli::Command& root, std::shared_ptr<const Factory> f) {
  cli::Command& meta = root.addCommand(cli::newCommand("__ferno", "Ferno control commands"));
  meta.setHidden();
  auto version = cli::newCommand("version", "Print version information");
  version->setArgsValidator(cli::noArgs()).setRun([f](cli::Command& cmd, const std::vector<std::string>&) -> Status {
    cmd.out() << cmd.root().name() << ' ' << versionInfo(f->Build) << '\n';
    return {};
  });
  meta.addCommand(std::move(version));
  meta.addCommand(verifyCmd(f));
  // Install paths in the help name the program itself, not the meta command; the completion
  // command's help names its own path, so it is made once `meta` is in the tree.
  cli::addCompletionCommand(meta, f->Manifest->CLI.Name);
}

}  // namespace

std::unique_ptr<cli::Command> NewApp(std::shared_ptr<const Factory> f) {
  config::Bind(f->Manifest);
  const config::CLIInfo& info = f->Manifest->CLI;
  const std::string& name = info.Name;
  std::string banner = fmt::format(fmt::runtime(kBanner), info.Short.empty() ? name : info.Short, name, name, name);

  auto root = cli::newCommand(name, info.Short);
  root->setLong(std::move(banner))
      .setVersion(versionInfo(f->Build))
      .setVersionTemplate("{{.Use}} {{.Version}}\n")
      .setSilenceUsage();
  root->setOut(*f->Out).setErr(*f->Err).setIn(*f->In);
  root->setContext(Context::background().withClock(f->Clock));
  // --jq is checked before any command does anything: a program that does not compile sends nothing.
  root->setPersistentPreRun(
      [](cli::Command& cmd, const std::vector<std::string>&) -> Status { return output::checkJqFlag(cmd); });

  cli::addGlobalFlags(*root, info.HostEnv, output::FormatterNames());

  root->addGroup("auth", "Authentication:");
  root->addGroup("modules", "Modules:");
  auto authCommand = auth::NewCommand(f);
  authCommand->setGroupId("auth");
  root->addCommand(std::move(authCommand));
  root->addCommand(auth::NewHiddenLoginCommand(f));
  root->addCommand(runtime::newAPICommand(f));
  root->addCommand(newCommandsCommand(f));
  root->addCommand(newSearchCommand(f));
  root->addCommand(newMcpServerCommand(f));
  if (f->Manifest->Update.GitHub) root->addCommand(updateCmd(f));
  addMetaCommand(*root, f);
  return root;
}

}  // namespace ferno
