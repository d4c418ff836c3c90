// The catalog commands in-process: path completion for `commands show`, and output through the
// command's own stream.
#include <gtest/gtest.h>
#include <sstream>

#include "config/embedded_manifest.h"
#include "ferno/app.h"
#include "generated/modules.h"
#include "support/in_stream.h"
#include "support/out_stream.h"
#include "tests/testkit/broken_streams.h"
#include "tests/testkit/module_catalog.h"

namespace ferno {
namespace {

struct Outcome {
  int status;
  std::string out, err;
};

// The module's tree with its catalog, as the program runs it.
int runModule(std::vector<std::string> args, OutStream& out, OutStream& err) {
  auto manifest = config::Load(config::kEmbeddedManifest);
  EXPECT_TRUE(manifest);
  // Shared by later runs as well, which is harmless because an empty input has nothing to use up.
  static StringInStream noInput("");
  auto f = runtime::newFactory(*manifest, out, err, noInput);
  f->Catalog = testkit::moduleCatalogTables;
  f->Mount = generated::MountModules;
  return run(f, std::move(args));
}

// Captures both streams in memory. The run finishes before either text is read, so the outcome
// holds the complete output.
Outcome runVorn(std::vector<std::string> args) {
  ferno::StringOutStream out, err;
  int status = runModule(std::move(args), out, err);
  return {status, out.str(), err.str()};
}

// Expected text is one candidate per line, with a tab before the description if there is one, then
// a closing line that starts with a colon. That closing line appears even when nothing matches, as
// for "nosuch".
TEST(CommandsShow, CompletesCommandPathsWordByWord) {
  struct Case {
    std::vector<std::string> words;
    std::string expected;
  };
  const Case cases[] = {
      // Group words first (no description), then the operations of the chosen group.
      {{"commands", "show", "ap"}, "apis\n:4\n"},
      {{"commands", "show", "apis", "list-"},
       "list-api-versions\tListing versions of an API.\nlist-apis\tList API definitions\n:4\n"},
      {{"commands", "show", "apis", "list-apis", ""}, ":4\n"},
      {{"commands", "show", "nosuch", ""}, ":4\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    // The last word is the one being completed, and an empty one means a new word has begun. So
    // "ap" yields "apis", while "list-apis" followed by "" yields no candidates because the path
    // is already complete.
    std::vector<std::string> args = {"__complete"};
    args.insert(args.end(), c.words.begin(), c.words.end());
    Outcome r = runVorn(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.expected);
  }
  Outcome groups = runVorn({"__complete", "commands", "show", ""});
  // Only the beginning is compared: groups after "cache" may change freely, but a new one listed
  // before it breaks this check.
  EXPECT_TRUE(groups.out.starts_with("apis\nbatch\ncache\n")) << groups.out;
}

TEST(Commands, JoinTheRootAndWriteToTheCommandStream) {
  Outcome help = runVorn({"--help"});
  // The newline and indent tie the match to a line of the command list, not to a mention inside
  // other help text.
  EXPECT_NE(help.out.find("\n  commands "), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("\n  search "), std::string::npos) << help.out;

  Outcome schema = runVorn({"commands", "schema", "--json"});
  EXPECT_EQ(schema.status, 0);
  EXPECT_EQ(schema.out, "{\n  \"catalog_schema_version\": 11\n}\n");
  EXPECT_EQ(schema.err, "");

  Outcome show = runVorn({"commands", "show", "health", "hello", "--json"});
  EXPECT_EQ(show.status, 0) << show.err;
  // A command without flags still carries the key, with an empty array.
  EXPECT_NE(show.out.find("\n  \"flags\": [],\n"), std::string::npos) << show.out;
}

TEST(Commands, AFailingOutputStreamIsTheError) {
  for (std::vector<std::string> args : {std::vector<std::string>{"commands", "--json"},
                                        std::vector<std::string>{"commands", "show", "apis", "list-apis"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    // Calls runModule directly, since runVorn always supplies a string stream for output. The
    // error stream still works here and must receive the message.
    testkit::BrokenOutput out;
    StringOutStream err;
    EXPECT_EQ(runModule(args, out, err), 1);
    EXPECT_TRUE(err.str().starts_with("Error: write output: ")) << err.str();
  }
}

}  // namespace
}  // namespace ferno
