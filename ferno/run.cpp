#include <atomic>
#include <csignal>

#include "config/active_manifest.h"
#include "ferno/app.h"
#include "cli/global_flags.h"
#include "ferno/errors.h"
#include "ferno/version.h"

namespace ferno {
namespace {

// The cancel flag of the running command tree, for the interrupt handler.
std::atomic<std::atomic<bool>*> interruptFlag{nullptr};

// The first interrupt cancels the command's context so waits end cleanly; a second one ends the
// process the usual way.
extern "C" void onInterrupt(int) {
  if (std::atomic<bool>* flag = interruptFlag.load()) flag->store(true);
  std::signal(SIGINT, SIG_DFL);
}

cli::Execution executeInterruptibly(cli::Command& root) {
  Context ctx = Context::background().withCancel();
  root.setContext(ctx);
  interruptFlag.store(ctx.cancelFlag());
  auto previous = std::signal(SIGINT, onInterrupt);
  cli::Execution execution = root.executeReportingCommand();
  std::signal(SIGINT, previous == SIG_ERR ? SIG_DFL : previous);
  interruptFlag.store(nullptr);
  return execution;
}

}  // namespace

int Execute(cli::Command& root) {
  root.setSilenceErrors();
  cli::Execution execution = executeInterruptibly(root);
  if (execution.status) return 0;
  const Error& err = execution.status.error();
  if (const SilentExit* silent = find<SilentExit>(err)) return silent->code;
  const std::string& output = cli::globalFlags(root).output;
  return FormatError(err, output.empty() ? "table" : output, root.err());
}

int run(std::string_view manifestBytes, const MountFunc& mount, const std::string& version,
        const std::string& commit, const std::string& date, std::vector<std::string> args, std::ostream& out,
        std::ostream& err) {
  Result<std::shared_ptr<config::Manifest>> manifest = config::Load(manifestBytes);
  if (!manifest) return FormatError(manifest.error(), "table", err);

  BuildStrings& build = buildStrings();
  if (!version.empty()) build.version = version;
  if (!commit.empty()) build.commit = commit;
  if (!date.empty()) build.date = date;

  std::unique_ptr<cli::Command> root = NewApp(*manifest);
  root->setArgs(std::move(args)).setOut(out).setErr(err);
  if (mount) {
    if (Status mounted = mount(*root); !mounted) return FormatError(mounted.error(), "table", err);
  }
  return Execute(*root);
}

}  // namespace ferno
