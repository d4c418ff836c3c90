/*
 * Exercises how secret parameters are recognised and how their values can come from an environment
 * variable, a file or standard input instead of the command line. Table tests cover the
 * recognition rules. The SafeInputRun fixture then mounts one revoke command with stub hooks,
 * executes it with given arguments and standard input, and records the values that reach the
 * invoke hook. Tests judge a run by its status, by those values and by whether the hook was
 * reached. The fixture keeps that record between runs, so tests that run more than once reset what
 * they rely on.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "runtime/build_cmd.h"
#include "runtime/safe_input.h"
#include "support/file_read.h"
#include "support/interrupt.h"
#include "support/in_stream.h"
#include "support/out_stream.h"

namespace ferno::runtime {
namespace {

// The value type must be exactly "string": an int64, a list or an empty type is refused even under
// the name "password". Either the name or the flag is enough, as "Token" with flag "t" and "x"
// with flag "refresh_token" show, and a password format counts in any letter case. Merely
// containing a sensitive word does not count, so "tokens" and "token_type_hint" stay ordinary.
TEST(SafeInput, WhichParametersAreSensitive) {
  struct Case {
    ParamSpec param;
    bool sensitive;
  };
  const Case cases[] = {
      {{.Name = "client_secret", .Flag = "client_secret", .ValueType = "string"}, true},
      {{.Name = "apiKey", .Flag = "api-key", .ValueType = "string"}, true},
      {{.Name = "db-password", .Flag = "db-password", .ValueType = "string"}, true},
      {{.Name = "token", .Flag = "token", .ValueType = "string"}, true},
      {{.Name = "Token", .Flag = "t", .ValueType = "string"}, true},
      {{.Name = "x", .Flag = "refresh_token", .ValueType = "string"}, true},
      {{.Name = "pin", .Flag = "pin", .ValueType = "string", .Format = "PassWord"}, true},
      {{.Name = "token_type_hint", .Flag = "token_type_hint", .ValueType = "string"}, false},
      {{.Name = "key-id", .Flag = "key-id", .ValueType = "string"}, false},
      {{.Name = "tokens", .Flag = "tokens", .ValueType = "string"}, false},
      {{.Name = "password", .Flag = "password", .ValueType = "int64"}, false},
      {{.Name = "secrets", .Flag = "secrets", .ValueType = "[]string"}, false},
      {{.Name = "password", .Flag = "password", .ValueType = ""}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.param.Name) + " / " + std::string(c.param.Flag));
    EXPECT_EQ(isSensitiveStringParam(c.param), c.sensitive);
  }
}

// Letters are lowered and everything outside ASCII letters and digits is dropped, not
// transliterated. "Schlüssel 2" loses the ü and the space and becomes "schlssel2".
TEST(SafeInput, NameKeyKeepsOnlyASCIILettersAndDigits) {
  EXPECT_EQ(sensitiveNameKey("API_Key"), "apikey");
  EXPECT_EQ(sensitiveNameKey("x-Refresh.Token"), "xrefreshtoken");
  EXPECT_EQ(sensitiveNameKey("Schlüssel 2"), "schlssel2");
  EXPECT_EQ(sensitiveNameKey("ÄPI"), "pi");
}

// Sets an environment variable for one test and restores the earlier state.
class ScopedEnv {
 public:
  // A value of nullopt removes the variable, which differs from setting it to an empty string.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied into a string before the change, since setenv may invalidate the
    // pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  // An empty old_ means the variable did not exist before, so it is removed again instead of being
  // left behind empty.
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept and the destructor uses it again, so the name must outlive the
  // object, as a string literal does.
  const char* name_;
  std::optional<std::string> old_;
};

// The four entries cover the cases the tests need: an ordinary required parameter, a required
// secret, an optional secret, and a required secret with a default. Their order matters as well:
// it fixes the expected flag list and decides which secret reads standard input first.
const ParamSpec kSecretParams[] = {
    {.Name = "client_id", .Flag = "client_id", .In = "formData", .ValueType = "string", .Required = true},
    {.Name = "client_secret", .Flag = "client_secret", .In = "formData", .ValueType = "string", .Required = true},
    {.Name = "token", .Flag = "token", .In = "formData", .ValueType = "string"},
    {.Name = "apiKey", .Flag = "api-key", .In = "header", .ValueType = "string", .Required = true,
     .Default = "fallback"},
};
const CommandSpec kRevoke{.Group = "OAuth", .Use = "revoke", .Short = "Revoke.", .Method = "POST",
                          .PathTpl = "/vorn/oauth/revoke", .Params = kSecretParams};

// Runs `vorn revoke <args>` and keeps what reached the invocation.
class SafeInputRun : public ::testing::Test {
 protected:
  // Each call builds a new command tree, so flags set in one run do not leak into the next. The
  // members invoked and values are not reset here.
  Status run(std::vector<std::string> args, const std::string& stdinText = "") {
    OperationRunHooks hooks{
        .loadHostOptions = [](cli::Command&, std::string_view, bool, bool) -> Result<HostClientOptions> {
          return HostClientOptions{.Host = "gw.example.com", .Client = {}};
        },
        .readBody = [](std::string_view, ferno::InStream& in) -> Result<std::string> {
          return readStreamLimited(in, "standard input", std::size_t{1} << 20);
        },
        .invoke = [this](const Context&, const OperationInputs& in,
                         const OperationOptions&) -> Result<InvokeResult> {
          invoked = true;
          // All four names are expected in Values as strings, including an optional token that was
          // not given.
          for (const char* name : {"client_id", "client_secret", "token", "apiKey"})
            values[name] = std::get<std::string>(in.Values.at(name));
          return InvokeResult{.body = "{}", .dryRun = nullptr};
        },
        .writeDryRun = [](ferno::OutStream&, const std::shared_ptr<const DryRunRequest>&) -> Status { return {}; },
        .formatOutput = [](std::string_view, std::string_view, ferno::OutStream&, const OutputHints&) -> Status {
          return {};
        },
        .loadHosts = {},
        .isTerminal = {},
    };
    root_ = cli::newCommand("vorn", "root");
    root_->addCommand(buildMountedCmd(kRevoke, hooks));
    args.insert(args.begin(), "revoke");
    // The stream is held by the fixture because the command tree works on it by reference and
    // outlives this call.
    in_ = std::make_unique<StringInStream>(stdinText);
    root_->setOut(out_).setErr(err_).setIn(*in_).setArgs(args);
    return root_->execute();
  }

  // The process id keeps parallel test processes apart and the file count separates files within
  // one test. Binary mode preserves line endings such as "\r\n". The temporary stream is closed at
  // the end of its statement, so the content is on disk before the path is returned.
  std::filesystem::path writeFile(const std::string& content) {
    auto path = std::filesystem::temp_directory_path() /
                ("vorn-safe-input-" + std::to_string(::getpid()) + "-" + std::to_string(files_.size()));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    files_.push_back(path);
    return path;
  }
  // GoogleTest runs this after a failed ASSERT too, so files do not pile up in the temporary
  // directory.
  void TearDown() override {
    for (const auto& f : files_) std::filesystem::remove(f);
  }

  bool invoked = false;
  std::map<std::string, std::string> values;
  std::unique_ptr<cli::Command> root_;
  ferno::StringOutStream out_, err_;
  std::unique_ptr<StringInStream> in_;
  std::vector<std::filesystem::path> files_;
};

// The arguments serve just to get through one successful run, after which root_ holds the mounted
// command. Each secret flag is followed directly by its -env, -file and -stdin siblings, while
// client_id gets none. The control flags come after all parameters, and "wait" is there because
// the method is POST.
TEST_F(SafeInputRun, SiblingFlagsFollowTheParameterFlagWithTheirHelp) {
  ASSERT_TRUE(run({"--client_id", "c", "--client_secret", "s"}).has_value());
  cli::Command* cmd = root_->findChild("revoke");
  std::vector<std::string> names;
  for (const cli::Flag* f : cmd->flags().all()) names.push_back(f->name());
  const std::vector<std::string> expected = {
      "client_id", "client_secret", "client_secret-env", "client_secret-file", "client_secret-stdin", "token",
      "token-env", "token-file", "token-stdin", "api-key", "api-key-env", "api-key-file", "api-key-stdin", "wait",
      "dry-run", "help"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(cmd->flags().lookup("token-env")->usage(), "read --token from an environment variable");
  EXPECT_EQ(cmd->flags().lookup("token-file")->usage(), "read --token from a file");
  EXPECT_EQ(cmd->flags().lookup("token-stdin")->usage(), "read --token from stdin");
  EXPECT_TRUE(cmd->flags().lookup("token-stdin")->isBool());
  // A sensitive parameter is never a required flag of the framework; the run step checks it.
  EXPECT_TRUE(cmd->flags().lookup("client_id")->required());
  // If the framework required this flag, supplying the secret through a sibling alone would be
  // rejected before the run step could read it.
  EXPECT_FALSE(cmd->flags().lookup("client_secret")->required());
}

// Values from the three indirect sources lose whitespace at both ends, so the newline that usually
// ends a file or piped output does not become part of the secret. "  \ts3cr3t-env\n" arrives as
// "s3cr3t-env".
TEST_F(SafeInputRun, SecretsArriveTrimmedFromEachSource) {
  ScopedEnv env("VORN_TEST_CLIENT_SECRET", "  \ts3cr3t-env\n");
  auto file = writeFile("\n s3cr3t-file \r\n");
  struct Case {
    std::vector<std::string> args;
    std::string stdinText;
    std::string secret;
  };
  const Case cases[] = {
      {{"--client_secret", " typed "}, "", " typed "},  // the flag itself is taken as typed
      {{"--client_secret-env", "VORN_TEST_CLIENT_SECRET"}, "", "s3cr3t-env"},
      {{"--client_secret-file", file.string()}, "", "s3cr3t-file"},
      {{"--client_secret-stdin"}, "\ts3cr3t-stdin\n\n", "s3cr3t-stdin"},
      // A sibling counts when it is given, whatever its value.
      {{"--client_secret-stdin=false"}, "s3cr3t-stdin\n", "s3cr3t-stdin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    // Without this, a run that never reached the hook could pass on the secret left by the
    // previous case.
    values.clear();
    std::vector<std::string> args = {"--client_id", "c"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto status = run(args, c.stdinText);
    ASSERT_TRUE(status.has_value()) << status.error().text();
    EXPECT_EQ(values["client_secret"], c.secret);
    EXPECT_EQ(values["client_id"], "c");
  }
}

// A secret file may be a pipe (`--client_secret-file <(pass show x)`): it is read as its writer
// sends, and with no writer at all the first Ctrl-C ends the wait.
TEST_F(SafeInputRun, SecretFileFromAPipeEndsAtTheFirstInterrupt) {
  const auto fifo = std::filesystem::temp_directory_path() / ("vorn-safe-input-fifo-" + std::to_string(::getpid()));
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Registered only once it exists, so that TearDown removes the pipe along with the ordinary
  // files.
  files_.push_back(fifo);

  // Opening a FIFO for writing blocks until a reader opens it, so the writer needs a thread of its
  // own while run() reads on this one.
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    if (fd >= 0) {
      (void)!::write(fd, "s3cr3t-pipe\n", 12);
      ::close(fd);
    }
  });
  auto piped = run({"--client_id", "c", "--client_secret-file", fifo.string()});
  // Joined before the assertion, because leaving the test with a joinable thread would terminate
  // the process.
  writer.join();
  ASSERT_TRUE(piped.has_value()) << piped.error().text();
  EXPECT_EQ(values["client_secret"], "s3cr3t-pipe");

  // No writer: Ctrl-C arrives while the reader waits. Should the reader not end, a late writer
  // releases it, so the test fails instead of hanging.
  invoked = false;
  // The handler has to be in place before the signal is sent, since the default action of SIGINT
  // would end the whole test process.
  installInterruptHandler(nullptr);
  std::atomic<bool> done{false};
  std::thread interrupter([&] {
    ::usleep(200 * 1000);
    ::kill(::getpid(), SIGINT);
    // Gives the run up to 200 × 50 ms, about ten seconds, to end after the signal before the pipe
    // is opened as a last resort.
    for (int i = 0; i < 200 && !done; ++i) ::usleep(50 * 1000);
    if (!done) {
      const int fd = ::open(fifo.c_str(), O_WRONLY);
      if (fd >= 0) ::close(fd);
    }
  });
  auto interrupted = run({"--client_id", "c", "--client_secret-file", fifo.string()});
  // Set before the join, so that the other thread leaves its wait early and does not open a pipe
  // that has no reader, which would block.
  done = true;
  interrupter.join();
  removeInterruptHandler();
  installInterruptHandler(nullptr);  // forgets the interrupt for the tests that follow
  removeInterruptHandler();
  ASSERT_FALSE(interrupted.has_value());
  EXPECT_EQ(interrupted.error().text(), "interrupted");
  EXPECT_FALSE(invoked);
}

// The check for several sources comes before any reading: the first case names a blank file and
// still gets the "use only one of" message, not the one about an empty value. An unset and an
// empty variable are reported alike, and input made of whitespace counts as empty after trimming.
TEST_F(SafeInputRun, FailuresNameTheFlagOrVariableButNeverTheSecret) {
  // Removes the variable explicitly, so the case does not depend on the environment the tests are
  // started in.
  ScopedEnv unset("VORN_TEST_UNSET_SECRET", std::nullopt);
  ScopedEnv empty("VORN_TEST_EMPTY_SECRET", "");
  auto blankFile = writeFile("\n");
  struct Case {
    std::vector<std::string> args;
    std::string stdinText;
    std::string message;
  };
  const Case cases[] = {
      {{"--client_secret", "hunter2", "--client_secret-file", blankFile.string()}, "",
       "use only one of --client_secret, --client_secret-env, --client_secret-file, or --client_secret-stdin"},
      {{"--client_secret-env", "X", "--client_secret-stdin"}, "hunter2",
       "use only one of --client_secret, --client_secret-env, --client_secret-file, or --client_secret-stdin"},
      {{"--client_secret-env", "VORN_TEST_UNSET_SECRET"}, "", "environment variable VORN_TEST_UNSET_SECRET is empty"},
      {{"--client_secret-env", "VORN_TEST_EMPTY_SECRET"}, "", "environment variable VORN_TEST_EMPTY_SECRET is empty"},
      {{"--client_secret-file", blankFile.string()}, "", "--client_secret value is empty"},
      {{"--client_secret-stdin"}, " \n\t", "--client_secret value is empty"},
      {{"--client_secret-file", "/nonexistent/vorn-secret"}, "",
       "open /nonexistent/vorn-secret: no such file or directory"},
      // Neither the flag nor a sibling: the run step's own required check.
      {{}, "", "required flag(s) \"client_secret\" not set"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    invoked = false;
    std::vector<std::string> args = {"--client_id", "c"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto status = run(args, c.stdinText);
    ASSERT_FALSE(status.has_value());
    EXPECT_EQ(status.error().text(), c.message);
    // The text "hunter2" is the typed value in the first case and the standard input in the
    // second, so both routes are checked for leaking into the message.
    EXPECT_EQ(status.error().text().find("hunter2"), std::string::npos);
    EXPECT_FALSE(invoked);
  }
}

// client_secret is missing as well but is not reported, because the framework's check fails first
// and the run step with its own check is not reached.
TEST_F(SafeInputRun, FrameworkRequiredCheckNamesOnlyOrdinaryFlags) {
  auto status = run({});
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error().text(), "required flag(s) \"client_id\" not set");
}

// The input has no trailing newline, so the end of the stream must be enough to complete the
// value.
TEST_F(SafeInputRun, SecretGivenOnlyThroughStandardInputIsSupplied) {
  auto status = run({"--client_id", "c", "--client_secret-stdin"}, "from-stdin");
  ASSERT_TRUE(status.has_value()) << status.error().text();
  EXPECT_EQ(values["client_secret"], "from-stdin");
  // The defaulted sensitive parameter is never reported missing and keeps its default.
  EXPECT_EQ(values["apiKey"], "fallback");
}

// Calls the check directly, without a run. The parameter does not set Required, yet it lies in the
// path and has no default, so it must be supplied.
TEST(SafeInputRequired, SecretPathParameterWithoutDefaultIsRequired) {
  const ParamSpec params[] = {{.Name = "token", .Flag = "token", .In = "path", .ValueType = "string"}};
  auto cmd = cli::newCommand("op", "op");
  addSafeInputFlags(*cmd, params[0]);
  cmd->flags().add<std::string>("token", "", "");
  auto status = validateRequiredSafeParams(*cmd, params, false);
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error().text(), "required flag(s) \"token\" not set");
  // Giving a sibling satisfies the check although --token itself stays unset.
  ASSERT_TRUE(cmd->flags().lookup("token-env")->set("X").has_value());
  EXPECT_TRUE(validateRequiredSafeParams(*cmd, params, false).has_value());
}

// The order on the command line does not matter: --token-stdin is typed first, but client_secret
// stands earlier in kSecretParams and consumes the stream. Nothing is left for token, and its
// failure stops the run before the hook.
TEST_F(SafeInputRun, StandardInputIsReadOnce) {
  // Both secrets from standard input: the first in parameter order gets all of it.
  auto status = run({"--client_id", "c", "--token-stdin", "--client_secret-stdin"}, "only-once\n");
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error().text(), "--token value is empty");
  EXPECT_FALSE(invoked);
}

}  // namespace
}  // namespace ferno::runtime
