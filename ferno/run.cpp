#include <cstdio>
#include <cstdlib>

#include "cli/global_flags.h"
#include "ferno/app.h"
#include "ferno/errors.h"
#include "support/interrupt.h"
#include "support/out_stream.h"

namespace ferno {
namespace {

// The first interrupt cancels the command's context so waits and prompts end cleanly; a second one
// ends the process the usual way.
cli::Execution executeInterruptibly(cli::Command& root) {
  Context ctx = root.context().withCancel();
  root.setContext(ctx);
  installInterruptHandler(ctx.cancelFlag());
  cli::Execution execution = root.executeReportingCommand();
  removeInterruptHandler();
  return execution;
}

// Runs the command tree and turns its outcome into an exit status; errors in `f`'s colours.
int Execute(cli::Command& root, const Factory& f) {
  root.setSilenceErrors();
  cli::Execution execution = executeInterruptibly(root);
  if (execution.status) return 0;
  const Error& err = execution.status.error();
  if (const SilentExit* silent = find<SilentExit>(err)) return silent->code;
  const std::string& output = cli::globalFlags(root).output;
  return FormatError(err, output.empty() ? "table" : output, root.err(), runtime::colourOf(f, root.err()));
}

// Builds the tree into `root` (left to the caller, who decides how it is taken down), mounts f's
// modules and runs it.
int runTree(std::unique_ptr<cli::Command>& root, const std::shared_ptr<const Factory>& f, std::vector<std::string> args) {
  root = NewApp(f);
  root->setArgs(std::move(args));
  if (f->Mount) {
    if (Status mounted = f->Mount(*root, f); !mounted) return FormatError(mounted.error(), "table", *f->Err);
  }
  return Execute(*root, *f);
}

}  // namespace

int run(std::shared_ptr<const Factory> f, std::vector<std::string> args) {
  std::unique_ptr<cli::Command> root;
  return runTree(root, f, std::move(args));
}

void runAndExit(std::shared_ptr<const Factory> f, std::vector<std::string> args) {
  std::unique_ptr<cli::Command> root;
  const int code = runTree(root, f, std::move(args));
  f->Out->flush();
  f->Err->flush();
  std::fflush(nullptr);
  // The tree is not taken down object by object: the process ends here and the system takes its
  // memory back whole.
  std::_Exit(code);
}

}  // namespace ferno
