// The help a person sees first: the root listing of the API's groups and a group's own help.
#include "support/in_stream.h"
#include "tests/e2e/vorn_fixture.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace ferno::e2e {
namespace {

using Listing = std::vector<std::pair<std::string, std::string>>;

// The entries under a help heading: each line's first word and the text after the padding.
Listing section(const std::string& help, const std::string& heading) {
  Listing entries;
  // The newlines on both sides make the heading match only as a whole line, not as words inside a
  // description.
  size_t start = help.find("\n" + heading + "\n");
  // A missing heading gives an empty list, which then fails the comparison with the expected
  // entries.
  if (start == std::string::npos) return entries;
  // The match begins at the newline before the heading, so 2 covers that newline and the one after
  // it. For "Modules:", 8 characters long, the entries start at start + 10.
  std::istringstream lines(help.substr(start + heading.size() + 2));
  std::string line;
  // A blank line or the end of the output closes the section.
  while (std::getline(lines, line) && !line.empty()) {
    size_t name = line.find_first_not_of(' ');
    size_t gap = line.find(' ', name);
    size_t text = line.find_first_not_of(' ', gap);
    // For "  apis    APIs operations" name is 2, gap is 6 and text is 10. A line with a name alone
    // leaves gap and text at npos: substr then takes the rest of the line as the name, and the
    // second part becomes "".
    entries.emplace_back(line.substr(name, gap - name), text == std::string::npos ? "" : line.substr(text));
  }
  return entries;
}

TEST(HelpTest, RootHelpListsTheFifteenGroupsUnderModules) {
  // Vectors compare element by element, so the order and the wording are checked along with the
  // names.
  const Listing expected = {
      {"apis", "APIs operations"},
      {"batch", "Batch requests operations"},
      {"cache", "Cache Invalidation operations"},
      {"certs", "Certs operations"},
      {"debug", "Debug operations"},
      {"health", "Health Checking operations"},
      {"hot", "Hot Reload operations"},
      {"jwk", "JWK cache invalidation operations"},
      {"keys", "Keys operations"},
      {"mcp", "MCP Proxies operations"},
      {"oauth", "OAuth operations"},
      {"organisation", "Organisation Quotas operations"},
      {"policies", "Policies operations"},
      {"schema", "Schema operations"},
      {"vorn", "Vorn OAS APIs operations"},
  };
  const std::vector<std::vector<std::string>> asks = {{"--help"}, {"help"}, {"-h"}};
  for (const auto& args : asks) {
    SCOPED_TRACE(args[0]);
    RunResult result = runIsolated(args);
    EXPECT_EQ(result.exitCode, 0);
    // Help that was asked for goes to standard output, and nothing may appear on standard error.
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(result.out.starts_with("Command-line tool for the Vorn Gateway management API\n\nFor agents:\n"))
        << result.out;
    EXPECT_EQ(section(result.out, "Modules:"), expected) << result.out;
    // Login has a heading of its own and must not show up among the modules. The parentheses
    // around the list keep the preprocessor from splitting the macro's arguments at the comma
    // inside the braces.
    EXPECT_EQ(section(result.out, "Authentication:"), (Listing{{"auth", "Authenticate vorn with a host"}}))
        << result.out;
  }
}

TEST(HelpTest, GroupHelpShowsTheGroupAndItsOperations) {
  struct Case {
    std::vector<std::string> args;
  };
  // Asked for help, or run without an operation: the same help, and success.
  const Case cases[] = {{{"batch", "--help"}}, {{"help", "batch"}}, {{"batch"}}};
  for (const auto& c : cases) {
    // The size check comes first because the bare {"batch"} case has no second argument to read.
    SCOPED_TRACE(c.args.size() == 1 ? c.args[0] : c.args[0] + " " + c.args[1]);
    RunResult result = runIsolated(c.args);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(result.out.starts_with("Batch requests operations\n\nUsage:\n  vorn batch [command]\n")) << result.out;
    EXPECT_EQ(section(result.out, "Available Commands:"),
              (Listing{{"batch", "Run a batch of requests against an API"}}))
        << result.out;
    EXPECT_NE(result.out.find("\nGlobal Flags:\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("-o, --output string"), std::string::npos) << result.out;
  }

  // The operation under it is named by its own name line, below the group's name.
  RunResult operation = runIsolated({"batch", "batch", "--help"});
  EXPECT_EQ(operation.exitCode, 0);
  // The group's usage line ends in [command] and this one in [flags], which shows that the second
  // "batch" selected the operation and did not print the group's help again.
  EXPECT_NE(operation.out.find("\nUsage:\n  vorn batch batch [flags]\n"), std::string::npos) << operation.out;
  EXPECT_NE(operation.out.find("--listen_path string"), std::string::npos) << operation.out;
}

TEST(HelpTest, KeysGroupListsItsNineOperationsInOrder) {
  RunResult result = runIsolated({"keys", "--help"});
  ASSERT_EQ(result.exitCode, 0);
  std::vector<std::string> names;
  // The loop may run straight over the returned list, because the range-based for keeps that
  // temporary alive until it ends. Only the names are kept, so the descriptions can be reworded
  // without breaking this test.
  for (const auto& [name, text] : section(result.out, "Available Commands:")) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"add-key", "create-custom-key", "create-key", "delete-key", "get-key",
                                              "list-keys", "set-policies-to-hashed-key", "update-key",
                                              "validate-a-key-definition"}))
      << result.out;
}

}  // namespace
}  // namespace ferno::e2e
