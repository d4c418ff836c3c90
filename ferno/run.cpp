#include <cstdio>
#include <cstdlib>

#include "cli/global_flags.h"
#include "config/active_manifest.h"
#include "ferno/app.h"
#include "ferno/errors.h"
#include "ferno/version.h"
#include "support/interrupt.h"
#include "support/out_stream.h"
#include "support/standard_streams.h"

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

// Builds the tree into `root` (left to the caller, who decides how it is taken down) and runs it.
int runTree(std::unique_ptr<cli::Command>& root, std::shared_ptr<const Factory> f, const MountFunc& mount,
            std::vector<std::string> args) {
  if (mount && !f->Mount) {
    auto withMount = std::make_shared<Factory>(*f);
    withMount->Mount = mount;
    f = std::move(withMount);
  }
  root = NewApp(f);
  root->setArgs(std::move(args));
  if (mount) {
    if (Status mounted = mount(*root, f); !mounted) return FormatError(mounted.error(), "table", *f->Err);
  }
  return Execute(*root, f.get());
}

}  // namespace

int Execute(cli::Command& root, const Factory* f) {
  root.setSilenceErrors();
  cli::Execution execution = executeInterruptibly(root);
  if (execution.status) return 0;
  const Error& err = execution.status.error();
  if (const SilentExit* silent = find<SilentExit>(err)) return silent->code;
  const std::string& output = cli::globalFlags(root).output;
  return FormatError(err, output.empty() ? "table" : output, root.err(), f ? runtime::colourOf(*f, root.err()) : nullptr);
}

int run(std::shared_ptr<const Factory> f, const MountFunc& mount, std::vector<std::string> args) {
  std::unique_ptr<cli::Command> root;
  return runTree(root, f, mount, std::move(args));
}

int run(std::string_view manifestBytes, const MountFunc& mount, const std::string& version,
        const std::string& commit, const std::string& date, std::vector<std::string> args, OutStream& out,
        OutStream& err) {
  Result<std::shared_ptr<config::Manifest>> manifest = config::Load(manifestBytes);
  if (!manifest) return FormatError(manifest.error(), "table", err);
  std::shared_ptr<Factory> f = runtime::newFactory(*manifest, out, err, standardInput());
  if (!version.empty()) f->Build.version = version;
  if (!commit.empty()) f->Build.commit = commit;
  if (!date.empty()) f->Build.date = date;
  return run(f, mount, std::move(args));
}

void runAndExit(std::shared_ptr<const Factory> f, const MountFunc& mount, std::vector<std::string> args) {
  std::unique_ptr<cli::Command> root;
  const int code = runTree(root, f, mount, std::move(args));
  f->Out->flush();
  f->Err->flush();
  std::fflush(nullptr);
  // The tree is not taken down object by object: the process ends here and the system takes its
  // memory back whole.
  std::_Exit(code);
}

}  // namespace ferno
