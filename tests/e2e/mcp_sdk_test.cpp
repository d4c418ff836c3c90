// vorn mcp-server driven by the official MCP TypeScript SDK client (tests/mcp/client), run by node
// against the suite's gateway with its stored credential. The client script holds the cases; this
// test gives it the program, the gateway and the configuration, and fails when any case fails.
#include "tests/e2e/vorn_fixture.h"

namespace ferno::e2e {
namespace {

using McpSdkTest = VornTest;

TEST_F(McpSdkTest, TheSdkClientAcceptsEveryAnswer) {
  RunOptions options = isolatedRun(config(), home());
  options.env["VORN_MCP_VORN"] = vornPath();
  options.env["VORN_MCP_GATEWAY"] = gateway().baseUrl();
  options.env["VORN_MCP_NODE_MODULES"] = VORN_MCP_NODE_MODULES;
  options.env["NODE_OPTIONS"] = std::nullopt;
  options.timeoutSeconds = 300;
  RunResult run = testkit::runCommand(VORN_NODE, {VORN_MCP_CLIENT_TEST}, options);
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  // node's test runner ends with its counts; a run that found no test must not pass.
  EXPECT_NE(run.out.find("# fail 0"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("# pass 0\n"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace ferno::e2e
