/*
 * Builds the command tree: a root with banner, version, global flags and groups, then the built-in
 * commands under it. NewApp makes the given manifest active before it reads names from it, and
 * shares that manifest with the children it creates. The hidden control command fills in its own
 * children only when asked, so its callback keeps a share of the manifest.
 */
#include "ferno/app.h"

#include <fmt/format.h>

#include "auth/auth_command.h"
#include "cli/args.h"
#include "cli/completion.h"
#include "cli/global_flags.h"
#include "config/active_manifest.h"
#include "ferno/catalog_commands.h"
#include "ferno/update.h"
#include "ferno/verify.h"
#include "ferno/version.h"
#include "output/formatter.h"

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

}  // namespace

std::unique_ptr<cli::Command> metaCmd(const std::shared_ptr<const config::Manifest>& manifest) {
  auto meta = cli::newCommand("__ferno", "Ferno control commands");
  meta->setHidden();
  // Made when first asked for: only agents and scripts look inside `__ferno`.
  meta->setDeferredChildren(
      [manifest](cli::Command& self) {
        auto version = cli::newCommand("version", "Print version information");
        version->setArgsValidator(cli::noArgs()).setRun([](cli::Command& cmd, const std::vector<std::string>&) -> Status {
          cmd.out() << cmd.root().name() << ' ' << versionInfo() << '\n';
          return {};
        });
        self.addCommand(std::move(version));
        self.addCommand(verifyCmd(manifest));
        // Install paths in the help name the program itself, not the meta command.
        cli::addCompletionCommand(self, manifest->CLI.Name);
      },
      /*hasAvailableChild=*/true);
  return meta;
}

std::unique_ptr<cli::Command> NewApp(const std::shared_ptr<config::Manifest>& manifest) {
  config::Bind(manifest);
  const config::CLIInfo& info = manifest->CLI;
  const std::string& name = info.Name;
  // An empty Short falls back to the name, so the banner still opens with a heading.
  std::string banner = fmt::format(fmt::runtime(kBanner), info.Short.empty() ? name : info.Short, name, name, name);

  auto root = cli::newCommand(name, info.Short);
  root->setLong(std::move(banner))
      .setVersion(versionInfo())
      .setVersionTemplate("{{.Use}} {{.Version}}\n")
      .setSilenceUsage();

  cli::addGlobalFlags(*root, info.HostEnv, output::FormatterNames());

  root->addGroup("auth", "Authentication:");
  root->addGroup("modules", "Modules:");
  auto authCommand = auth::NewCommand(manifest);
  authCommand->setGroupId("auth");
  root->addCommand(std::move(authCommand));
  root->addCommand(auth::NewHiddenLoginCommand(manifest));
  root->addCommand(newCommandsCommand(manifest));
  root->addCommand(newSearchCommand(manifest));
  // Without an update.github section there is no update command; runGitHubUpdate relies on this
  // when it dereferences that section.
  if (manifest->Update.GitHub) root->addCommand(updateCmd(manifest));
  root->addCommand(metaCmd(manifest));
  return root;
}

}  // namespace ferno
