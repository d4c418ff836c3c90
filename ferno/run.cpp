#include <cstdio>
#include <cstdlib>

#include "cli/global_flags.h"
#include "config/active_manifest.h"
#include "ferno/app.h"
#include "ferno/errors.h"
#include "ferno/version.h"
#include "support/interrupt.h"
#include "support/out_stream.h"

namespace ferno {
namespace {

// The first interrupt cancels the command's context so waits and prompts end cleanly; a second one
// ends the process the usual way.
cli::Execution executeInterruptibly(cli::Command& root) {
  Context ctx = Context::background().withCancel();
  root.setContext(ctx);
  installInterruptHandler(ctx.cancelFlag());
  cli::Execution execution = root.executeReportingCommand();
  removeInterruptHandler();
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

namespace {

// Builds the tree into `root` (left to the caller, who decides how it is taken down) and runs it.
int runTree(std::unique_ptr<cli::Command>& root, const std::shared_ptr<config::Manifest>& manifest,
            const MountFunc& mount, const std::string& version, const std::string& commit, const std::string& date,
            std::vector<std::string> args, OutStream& out, OutStream& err) {
  BuildStrings& build = buildStrings();
  if (!version.empty()) build.version = version;
  if (!commit.empty()) build.commit = commit;
  if (!date.empty()) build.date = date;

  root = NewApp(manifest);
  root->setArgs(std::move(args)).setOut(out).setErr(err);
  if (mount) {
    if (Status mounted = mount(*root); !mounted) return FormatError(mounted.error(), "table", err);
  }
  return Execute(*root);
}

}  // namespace

int run(std::string_view manifestBytes, const MountFunc& mount, const std::string& version,
        const std::string& commit, const std::string& date, std::vector<std::string> args, OutStream& out,
        OutStream& err) {
  Result<std::shared_ptr<config::Manifest>> manifest = config::Load(manifestBytes);
  if (!manifest) return FormatError(manifest.error(), "table", err);
  std::unique_ptr<cli::Command> root;
  return runTree(root, *manifest, mount, version, commit, date, std::move(args), out, err);
}

void runAndExit(const std::shared_ptr<config::Manifest>& manifest, const MountFunc& mount, const std::string& version,
                const std::string& commit, const std::string& date, std::vector<std::string> args,
                OutStream& out, OutStream& err) {
  std::unique_ptr<cli::Command> root;
  const int code = runTree(root, manifest, mount, version, commit, date, std::move(args), out, err);
  out.flush();
  err.flush();
  std::fflush(nullptr);
  // The tree is not taken down object by object: the process ends here, and freeing a hundred
  // commands would cost more than a short run itself.
  std::_Exit(code);
}

}  // namespace ferno
