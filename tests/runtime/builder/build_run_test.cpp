#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/global_flags.h"
#include "runtime/build_run.h"
#include "runtime/build_cmd.h"
#include "support/in_stream.h"
#include "support/out_stream.h"

namespace ferno::runtime {
namespace {

// Records what the run step hands to each layer; each layer answers with what the test sets.
struct Recorder {
  std::optional<std::string> hostDefault;
  bool allowRefresh = false;
  bool tolerateMissing = false;
  Result<HostClientOptions> host = HostClientOptions{.Host = "gw.example.com", .Client = {}};
  std::optional<std::string> bodyPath;
  Result<std::string> body = std::string("{\"a\":1}");
  bool contextCancelled = false;
  std::optional<OperationInputs> inputs;
  std::optional<OperationOptions> options;
  Result<InvokeResult> result = InvokeResult{.body = "[1]", .dryRun = nullptr};
  int dryRunsWritten = 0;
  std::optional<std::string> format;
  std::string formattedBody;
  std::string formattedListPath;

  OperationRunHooks hooks() {
    return OperationRunHooks{
        .loadHostOptions =
            [this](cli::Command&, std::string_view def, bool refresh, bool tolerate) {
              hostDefault = std::string(def);
              allowRefresh = refresh;
              tolerateMissing = tolerate;
              return host;
            },
        .readBody =
            [this](std::string_view path, ferno::InStream&) {
              bodyPath = std::string(path);
              return body;
            },
        .invoke =
            [this](const Context& ctx, const OperationInputs& in, const OperationOptions& opts) {
              contextCancelled = ctx.cancelled();
              inputs = in;
              options = opts;
              return result;
            },
        .writeDryRun =
            [this](ferno::OutStream&, const std::shared_ptr<const DryRunRequest>&) -> Status {
              ++dryRunsWritten;
              return {};
            },
        .formatOutput =
            [this](std::string_view b, std::string_view f, ferno::OutStream&, const OutputHints& hints) -> Status {
              format = std::string(f);
              formattedBody = std::string(b);
              formattedListPath = std::string(hints.ListPath);
              return {};
            },
        .loadHosts = {},
        .isTerminal = {},
    };
  }
};

class RunStep : public ::testing::Test {
 protected:
  // Runs `vorn <args...>` with one operation command "op" built from `spec` under the root.
  Status run(const CommandSpec& spec, std::vector<std::string> args) {
    root_ = cli::newCommand("vorn", "root");
    cli::addGlobalFlags(*root_, "VORN_HOST");
    root_->addCommand(buildMountedCmd(spec, rec_.hooks()));
    args.insert(args.begin(), std::string(spec.Use));
    root_->setOut(out_).setErr(err_).setArgs(args);
    if (context_) root_->setContext(*context_);
    return root_->execute();
  }

  Recorder rec_;
  std::optional<Context> context_;
  std::unique_ptr<cli::Command> root_;
  ferno::StringOutStream out_, err_;
};

constexpr RequestBody kJSONBody{.MediaType = "application/json"};
constexpr PaginationHint kOffset{.Strategy = "offset", .TokenParam = "page"};
constexpr std::string_view kScopes[] = {"read"};
constexpr SecurityHint kPublic{.Public = true, .Scopes = kScopes};
constexpr SecurityHint kPrivate{.Public = false, .Scopes = kScopes};

const ParamSpec kParams[] = {
    {.Name = "apiID", .Flag = "api-id", .In = "path", .ValueType = "string"},
    {.Name = "hashed", .Flag = "hashed", .In = "query", .ValueType = "bool"},
    {.Name = "page", .Flag = "page", .In = "query", .ValueType = "int64", .Default = "1"},
    {.Name = "org_id", .Flag = "org_id", .In = "query", .ValueType = "string"},
};

CommandSpec postSpec() {
  return CommandSpec{.Group = "APIs", .Use = "op", .Short = "op", .Method = "POST", .PathTpl = "/apis/{apiID}",
                     .DefaultHostname = "default.example.com", .Params = kParams, .RequestBody = &kJSONBody,
                     .Output = {.ListPath = "items", .ResponseMediaType = "application/json", .Pagination = &kOffset}};
}

TEST_F(RunStep, HandsValuesSuppliedSetAndSwitchesToTheInvocation) {
  auto status = run(postSpec(), {"--api-id", "a/1", "--hashed", "--set", "x=1,2", "--set", "y=2", "--set-str",
                                 "z=a,b", "--all", "--max-pages", "7", "--wait", "-o", "json"});
  ASSERT_TRUE(status.has_value()) << status.error().text();

  ASSERT_TRUE(rec_.inputs.has_value());
  const OperationInputs& in = *rec_.inputs;
  EXPECT_EQ(std::get<std::string>(in.Values.at("apiID")), "a/1");
  EXPECT_TRUE(std::get<bool>(in.Values.at("hashed")));
  EXPECT_EQ(std::get<std::int64_t>(in.Values.at("page")), 1);
  ASSERT_TRUE(in.Changed.has_value());
  // Given flags and defaulted parameters count as supplied, by name and by flag name.
  EXPECT_EQ(*in.Changed, (std::set<std::string, std::less<>>{"api-id", "apiID", "hashed", "page"}));
  EXPECT_EQ(in.Sets, (std::vector<std::string>{"x=1,2", "y=2"}));
  EXPECT_EQ(in.SetStrs, (std::vector<std::string>{"z=a,b"}));
  EXPECT_FALSE(in.BodyGiven);
  EXPECT_FALSE(rec_.bodyPath.has_value());

  ASSERT_TRUE(rec_.options.has_value());
  const OperationOptions& opts = *rec_.options;
  EXPECT_EQ(opts.Spec.Use, "op");
  EXPECT_EQ(opts.Host, "gw.example.com");
  EXPECT_EQ(opts.Client.UserAgent, "vorn");
  EXPECT_FALSE(opts.Client.Debug);
  EXPECT_FALSE(opts.DryRun);
  EXPECT_TRUE(opts.All);
  EXPECT_EQ(opts.MaxPages, 7);
  EXPECT_TRUE(opts.Wait);

  EXPECT_EQ(rec_.hostDefault, "default.example.com");
  EXPECT_TRUE(rec_.allowRefresh);
  EXPECT_FALSE(rec_.tolerateMissing);
  EXPECT_EQ(rec_.format, "json");
  EXPECT_EQ(rec_.formattedBody, "[1]");
  EXPECT_EQ(rec_.formattedListPath, "items");
  EXPECT_EQ(rec_.dryRunsWritten, 0);
}

TEST_F(RunStep, DefaultsWhenOnlyRequiredFlagsAreGiven) {
  ASSERT_TRUE(run(postSpec(), {"--api-id", "a"}).has_value());
  EXPECT_EQ(*rec_.inputs->Changed, (std::set<std::string, std::less<>>{"api-id", "apiID", "page"}));
  EXPECT_TRUE(rec_.inputs->Sets.empty());
  EXPECT_FALSE(rec_.options->All);
  EXPECT_EQ(rec_.options->MaxPages, 100);
  EXPECT_FALSE(rec_.options->Wait);
  EXPECT_EQ(rec_.format, "table");
}

TEST_F(RunStep, BodyFileIsReadOnlyWhenGiven) {
  ASSERT_TRUE(run(postSpec(), {"--api-id", "a", "-f", "body.json"}).has_value());
  EXPECT_EQ(rec_.bodyPath, "body.json");
  EXPECT_TRUE(rec_.inputs->BodyGiven);
  EXPECT_EQ(rec_.inputs->Body, "{\"a\":1}");
}

TEST_F(RunStep, EmptyBodyFileIsStillGiven) {
  rec_.body = std::string();
  ASSERT_TRUE(run(postSpec(), {"--api-id", "a", "--file", "-"}).has_value());
  EXPECT_EQ(rec_.bodyPath, "-");
  EXPECT_TRUE(rec_.inputs->BodyGiven);
  EXPECT_EQ(rec_.inputs->Body, "");
}

TEST_F(RunStep, BodyReadErrorEndsTheStep) {
  rec_.body = fail("open missing.json: no such file or directory");
  auto status = run(postSpec(), {"--api-id", "a", "--file", "missing.json"});
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error().text(), "open missing.json: no such file or directory");
  EXPECT_FALSE(rec_.inputs.has_value());
}

TEST_F(RunStep, HostErrorIsReturnedUnchangedBeforeAnythingElse) {
  rec_.host = fail("not authenticated");
  auto status = run(postSpec(), {"--api-id", "a", "--dry-run", "-f", "body.json"});
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error().text(), "not authenticated");
  EXPECT_FALSE(rec_.allowRefresh);  // a dry run never refreshes
  EXPECT_FALSE(rec_.bodyPath.has_value());
  EXPECT_FALSE(rec_.inputs.has_value());
}

// An answer that cannot be shown must not follow a request that changed something: the format is
// refused before the credential, the body or the network is touched, also for a dry run.
TEST_F(RunStep, UnknownOutputFormatEndsTheStepBeforeAnythingIsSent) {
  const std::vector<std::string> cases[] = {
      {"--api-id", "a", "--set", "alias=x", "-o", "xml"},
      {"--api-id", "a", "-f", "body.json", "-o", "JSON"},
      {"--api-id", "a", "--dry-run", "-o", "xml"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[args.size() - 1] + (args[2] == "--dry-run" ? " dry run" : ""));
    rec_ = Recorder{};
    auto status = run(postSpec(), args);
    ASSERT_FALSE(status.has_value());
    EXPECT_EQ(status.error().text(),
              "unknown output format: " + args.back() + " (supported: table|json|yaml|raw)");
    EXPECT_FALSE(rec_.hostDefault.has_value());
    EXPECT_FALSE(rec_.bodyPath.has_value());
    EXPECT_FALSE(rec_.inputs.has_value());
  }
}

TEST_F(RunStep, DryRunWritesTheRecordInsteadOfFormatting) {
  // The record is opaque here: only whether one came back matters, so a stand-in pointer that is
  // never dereferenced will do.
  const auto* standIn = reinterpret_cast<const DryRunRequest*>(&rec_);
  rec_.result = InvokeResult{.body = "", .dryRun = std::shared_ptr<const DryRunRequest>(standIn, [](const DryRunRequest*) {})};
  ASSERT_TRUE(run(postSpec(), {"--api-id", "a", "--dry-run"}).has_value());
  EXPECT_TRUE(rec_.options->DryRun);
  EXPECT_EQ(rec_.dryRunsWritten, 1);
  EXPECT_FALSE(rec_.format.has_value());
}

TEST_F(RunStep, InvocationErrorIsReturned) {
  rec_.result = fail("required param \"org_id\" missing");
  auto status = run(postSpec(), {"--api-id", "a"});
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error().text(), "required param \"org_id\" missing");
  EXPECT_FALSE(rec_.format.has_value());
}

TEST_F(RunStep, DebugSwitchFromTheRoot) {
  ASSERT_TRUE(run(postSpec(), {"--api-id", "a", "--debug"}).has_value());
  EXPECT_TRUE(rec_.options->Client.Debug);
}

TEST_F(RunStep, PublicOperationsTolerateAMissingCredential) {
  struct Case {
    const SecurityHint* security;
    bool tolerate;
  };
  for (const Case& c : {Case{nullptr, false}, Case{&kPrivate, false}, Case{&kPublic, true}}) {
    CommandSpec spec = postSpec();
    spec.Security = c.security;
    rec_ = Recorder{};
    ASSERT_TRUE(run(spec, {"--api-id", "a"}).has_value());
    EXPECT_EQ(rec_.tolerateMissing, c.tolerate);
  }
}

TEST_F(RunStep, WithoutBodyNoBodyFlagsAndNoBodyRead) {
  static const ParamSpec params[] = {
      {.Name = "name", .Flag = "name", .In = "variable", .ValueType = "string", .Required = true}};
  CommandSpec spec{.Use = "op", .Method = "GET", .PathTpl = "/x", .Params = params};
  auto status = run(spec, {"--file", "x"});
  ASSERT_FALSE(status.has_value());
  EXPECT_FALSE(rec_.inputs.has_value());
  // The required body variable is an ordinary required flag here.
  auto missing = run(spec, {});
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().text(), "required flag(s) \"name\" not set");
}

// An interrupt of the command reaches the request: the invocation runs in the command's context.
TEST_F(RunStep, InvocationRunsInTheCommandsContext) {
  ASSERT_TRUE(run(postSpec(), {"--api-id", "a"}).has_value());
  EXPECT_FALSE(rec_.contextCancelled);
  context_ = Context::background().withCancel();
  context_->cancel();
  rec_ = Recorder{};
  ASSERT_TRUE(run(postSpec(), {"--api-id", "a"}).has_value());
  EXPECT_TRUE(rec_.contextCancelled);
}

}  // namespace
}  // namespace ferno::runtime
