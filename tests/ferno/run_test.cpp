/*
 * Runs the command tree in-process and checks the exit status and the text on both output streams,
 * from version, help and completion to parse errors, failing commands and interrupts. The tests go
 * through runWith, which loads a manifest, builds a new factory over string streams and returns
 * what was captured, so no factory state passes between them. A test that needs a command of its
 * own supplies a mount function that adds it to the root; an error returned from the mount or from
 * the command then travels through run to the status and the error stream.
 */
#include <gtest/gtest.h>
#include <csignal>
#include <sstream>

#include "config/embedded_manifest.h"
#include "ferno/app.h"
#include "ferno/errors.h"
#include "support/in_stream.h"
#include "support/out_stream.h"

namespace ferno {
namespace {

struct Outcome {
  int status;
  std::string out, err;
};

// With the default empty mount only the built-in commands exist. Passing another manifest text
// changes the program's name and banner.
Outcome runWith(std::vector<std::string> args, const MountFunc& mount = {},
                std::string_view manifestText = config::kEmbeddedManifest) {
  auto manifest = config::Load(manifestText);
  EXPECT_TRUE(manifest) << manifest.error().text();
  ferno::StringOutStream out, err;
  StringInStream noInput;
  auto f = runtime::newFactory(*manifest, out, err, noInput);
  f->Mount = mount;
  int status = run(f, std::move(args));
  return {status, out.str(), err.str()};
}

TEST(Run, VersionFlagAndVersionCommandPrintTheSameLine) {
  Outcome flag = runWith({"--version"});
  Outcome command = runWith({"__ferno", "version"});
  EXPECT_EQ(flag.status, 0);
  EXPECT_EQ(command.status, 0);
  EXPECT_TRUE(flag.out.starts_with("vorn ")) << flag.out;
  // The two outputs are compared with each other because the build strings vary from build to
  // build.
  EXPECT_EQ(flag.out, command.out);
}

TEST(Run, HelpShowsBannerGroupsAndGlobalFlagsButNoHiddenOnes) {
  Outcome help = runWith({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Command-line tool for the Vorn Gateway management API\n\nFor agents:\n"
                                   "  vorn commands --json           machine-readable command catalog\n"))
      << help.out;
  EXPECT_NE(help.out.find("Server hostname (overrides $VORN_HOST)"), std::string::npos);
  // These flags are left out of the help but still accepted, as
  // HiddenGlobalFlagsWorkOnEveryCommand checks.
  EXPECT_EQ(help.out.find("--debug"), std::string::npos);
  EXPECT_EQ(help.out.find("--insecure"), std::string::npos);
  EXPECT_EQ(help.out.find("__ferno"), std::string::npos);
  // No command at all prints the same help and succeeds.
  EXPECT_EQ(runWith({}).out, help.out);
}

TEST(Run, BannerFallsBackToTheNameWithoutShort) {
  Outcome help = runWith({"--help"}, {}, "cli:\n  name: my-cli\n");
  EXPECT_TRUE(help.out.starts_with("my-cli\n\nFor agents:\n  my-cli commands --json")) << help.out;
  // The variable name is the program name in capitals plus "_HOST". The hyphen is kept, so
  // "my-cli" gives MY-CLI_HOST.
  EXPECT_NE(help.out.find("(overrides $MY-CLI_HOST)"), std::string::npos);
}

TEST(Run, HiddenGlobalFlagsWorkOnEveryCommand) {
  EXPECT_EQ(runWith({"__ferno", "version", "--debug", "--insecure"}).status, 0);
}

TEST(Run, ParseErrorsAreOneLineWithoutUsage) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"nope"}, "Error: unknown command \"nope\" for \"vorn\"\n"},
      {{"--nope"}, "Error: unknown flag: --nope\n"},
      {{"-o", "yaml", "--nope"}, "Error: unknown flag: --nope\n"},
  };
  for (const auto& c : cases) {
    Outcome o = runWith(c.args);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.out, "");
  }
}

TEST(Run, JsonOutputGivesTheEnvelopeOnStandardError) {
  Outcome o = runWith({"-o", "json", "--nope"});
  EXPECT_EQ(o.status, 1);
  // Standard output stays empty even in JSON mode, so an error cannot be taken for a result.
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "{\n  \"error\": {\n    \"code\": \"general\",\n    \"message\": \"unknown flag: --nope\"\n  }\n}\n");
}

TEST(Run, MountFailuresAreGeneralErrors) {
  Outcome mount = runWith({"-o", "json"}, [](cli::Command&, const std::shared_ptr<const Factory>&) -> Status { return fail("mount broke"); });
  EXPECT_EQ(mount.status, 1);
  // The message stays plain text although -o json was given, unlike the parse error in the test
  // above.
  EXPECT_EQ(mount.err, "Error: mount broke\n");
}

TEST(Run, RunStepErrorsAreClassifiedAndSilentExitsPrintNothing) {
  auto mountWith = [](Error err) {
    // The error is captured by value at both levels, because the command runs after mountWith and
    // the mount function have returned.
    return [err](cli::Command& root, const std::shared_ptr<const Factory>&) -> Status {
      auto cmd = cli::newCommand("boom", "Fails");
      cmd->setRun([err](cli::Command&, const std::vector<std::string>&) -> Status { return fail(err); });
      root.addCommand(std::move(cmd));
      return {};
    };
  };
  // The status 9 and the message come from the inner error; the "outer" added by wrap is not
  // printed.
  Outcome classified = runWith({"boom"}, mountWith(wrap(makeFernoError({"custom", "inner", 9, std::nullopt}), "outer")));
  EXPECT_EQ(classified.status, 9);
  EXPECT_EQ(classified.err, "Error: inner\n");

  // A silent exit keeps its status but drops its text, and -o json does not bring an envelope
  // back.
  Outcome silent = runWith({"boom", "-o", "json"}, mountWith(silentExitError("generated CLI verify failed", 1)));
  EXPECT_EQ(silent.status, 1);
  EXPECT_EQ(silent.err, "");
}

TEST(Run, AnInterruptCancelsTheRunningCommandsContext) {
  bool cancelledAfterSignal = false;
  Outcome o = runWith({"wait"}, [&](cli::Command& root, const std::shared_ptr<const Factory>&) -> Status {
    auto cmd = cli::newCommand("wait", "Waits");
    cmd->setRun([&](cli::Command& c, const std::vector<std::string>&) -> Status {
      // Without this check, a context cancelled from the start would pass for one cancelled by the
      // signal.
      if (c.context().cancelled()) return fail("cancelled too early");
      // raise returns only after the handler has run, so the next line can test the context
      // without waiting.
      std::raise(SIGINT);
      cancelledAfterSignal = c.context().cancelled();
      return c.context().err();
    });
    root.addCommand(std::move(cmd));
    return {};
  });
  EXPECT_TRUE(cancelledAfterSignal);
  EXPECT_EQ(o.err, "Error: context canceled\n");
  // The handler is gone once the tree has run.
  EXPECT_EQ(std::signal(SIGINT, SIG_DFL), SIG_DFL);
}

TEST(Run, CompletionHelpNamesTheProgram) {
  for (std::string shell : {"bash", "zsh", "fish", "powershell"}) {
    Outcome o = runWith({"__ferno", "completion", shell, "--help"});
    EXPECT_EQ(o.status, 0) << shell;
    size_t at = 0, seen = 0;
    while ((at = o.out.find("__ferno completion", at)) != std::string::npos) {
      // Five characters are needed before the match to hold "vorn ", which the next check looks
      // for.
      EXPECT_GE(at, 5u);
      EXPECT_EQ(o.out.substr(at - 5, 5), "vorn ") << shell;
      // Steps past the start of this match; otherwise find would return the same position forever.
      at += 1;
      ++seen;
    }
    // Keeps the loop from passing merely because the help never mentions the command.
    EXPECT_GT(seen, 0u) << shell;
    EXPECT_EQ(o.out.find("for __ferno"), std::string::npos) << shell;
  }
  Outcome bash = runWith({"__ferno", "completion", "bash", "--help"});
  EXPECT_NE(bash.out.find("vorn __ferno completion bash"), std::string::npos);
}

TEST(Run, CompletionScriptsAreProducedForEveryShell) {
  for (std::string shell : {"bash", "zsh", "fish", "powershell"}) {
    Outcome o = runWith({"__ferno", "completion", shell});
    EXPECT_EQ(o.status, 0) << shell;
    // The scripts refer to the hidden command that computes the candidates.
    EXPECT_NE(o.out.find("__complete"), std::string::npos) << shell;
  }
}

}  // namespace
}  // namespace ferno
