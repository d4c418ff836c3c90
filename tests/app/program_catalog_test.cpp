// The catalog the program carries, made when it was built, against the catalog collected from the
// live command tree: the same bytes, and every form of `commands` and `search` written the same.
#include <gtest/gtest.h>
#include <sstream>

#include "app/prebuilt_catalog_data.h"
#include "app/program_mount.h"
#include "catalog/catalog_tree.h"
#include "catalog/prebuilt_catalog.h"
#include "config/embedded_manifest.h"
#include "ferno/app.h"
#include "generated/modules.h"
#include "support/out_stream.h"
#include "tests/testkit/broken_streams.h"

namespace ferno::app {
namespace {

struct Outcome {
  int status;
  std::string out, err;
};

// Runs the whole program in-process. With `badOutput` the command writes to the broken stream and
// `kept` stays untouched, so `out` in the result is empty and only the status and `err` tell what
// happened.
Outcome runVorn(const MountFunc& mount, std::vector<std::string> args, bool badOutput = false) {
  StringOutStream kept, err;
  testkit::BrokenOutput broken;
  // The cast gives both arms of the conditional the common base type; the two stream classes alone
  // would not convert to each other.
  OutStream& out = badOutput ? static_cast<OutStream&>(broken) : kept;
  const int status = run(config::kEmbeddedManifest, mount, "", "", "", std::move(args), out, err);
  return {status, kept.str(), err.str()};
}

std::unique_ptr<cli::Command> programTree(const MountFunc& mount) {
  auto manifest = config::Load(config::kEmbeddedManifest);
  EXPECT_TRUE(manifest);
  std::unique_ptr<cli::Command> root = NewApp(*manifest);
  EXPECT_TRUE(mount(*root));
  return root;
}

// Encodes the catalog collected from the live tree and compares it with the carried data byte for
// byte, then checks which trees can reach that data.
TEST(ProgramCatalog, IsTheCatalogOfTheLiveTree) {
  std::unique_ptr<cli::Command> root = programTree(MountProgram);
  const catalog::Catalog live = catalog::BuildCatalog(*root, "", "", true, {});
  // Adding or removing a catalogued command changes this count, and the one expected of the
  // prebuilt catalog below.
  ASSERT_EQ(live.Commands.size(), 65u);
  auto bytes = catalog::encodePrebuiltCatalog(live.Commands);
  ASSERT_TRUE(bytes);
  // Comparing inside EXPECT_TRUE keeps a mismatch from dumping both encodings into the log.
  EXPECT_TRUE(*bytes == prebuiltCatalogData()) << "the catalog made at build time is stale";

  const catalog::PrebuiltCatalog* prebuilt = catalog::prebuiltCatalogOf(*root);
  ASSERT_NE(prebuilt, nullptr);
  EXPECT_EQ(prebuilt->size(), 65u);
  // Only the tree it was given to answers from it.
  EXPECT_EQ(catalog::prebuiltCatalogOf(*programTree(generated::MountModules)), nullptr);
}

// Runs each command line twice with only the mount function changed. The tree from MountModules
// has no prebuilt catalog, as the test above checks, so it serves as the reference.
TEST(ProgramCatalog, CommandsAndSearchWriteWhatTheLiveTreeGives) {
  // Besides ordinary queries these cover limits that are zero, negative, very large or not a
  // number, a query with non-ASCII letters, one of punctuation alone, one without a match and a
  // missing one. Failing command lines belong here too, since status and error text are compared
  // as well.
  const std::vector<std::vector<std::string>> cases = {
      {"commands", "--json"},
      {"commands", "--json", "--include-hidden"},
      {"commands"},
      {"commands", "--include-hidden"},
      {"commands", "show", "keys", "get-key", "--json"},
      {"search", "keys"},
      {"search", "keys", "--json"},
      {"search", "create", "api", "--json"},
      {"search", "listApis", "--limit", "1", "--json"},
      {"search", "list_apis"},
      {"search", "key", "--limit", "0", "--json"},
      {"search", "key", "--limit", "-2"},
      {"search", "a", "--limit", "1000", "--json"},
      {"search", "policies get-policy"},
      {"search", "rotate", "oauth", "client", "secret", "--json"},
      {"search", "ÄPFEL Keys", "--json"},
      {"search", "?!", "--json"},
      {"search", "?!"},
      {"search", "nosuchword", "--json"},
      {"search", "nosuchword"},
      {"search", "--json"},
      {"search", "keys", "--limit", "x"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const Outcome carried = runVorn(MountProgram, args);
    const Outcome live = runVorn(generated::MountModules, args);
    EXPECT_EQ(carried.status, live.status);
    // Only the first 2000 bytes are printed on a mismatch, as the full listing exceeds 100000.
    EXPECT_TRUE(carried.out == live.out) << carried.out.substr(0, 2000);
    EXPECT_EQ(carried.err, live.err);
  }
  // The strong cases are not empty answers that would agree trivially.
  EXPECT_GT(runVorn(MountProgram, {"commands", "--json"}).out.size(), 100000u);
  // The line break in the pattern requires the command path to end its line.
  EXPECT_NE(runVorn(MountProgram, {"search", "keys"}).out.find("keys list-keys\n"), std::string::npos);
}

// A failed write must surface as status 1 and an error message, in both the JSON and the text form
// of each command.
TEST(ProgramCatalog, AFailingOutputStreamIsTheError) {
  // The element type is spelled out because the loop deduces its list type from the elements,
  // which bare nested braces would not allow.
  for (std::vector<std::string> args : {std::vector<std::string>{"commands", "--json"},
                                        std::vector<std::string>{"commands"},
                                        std::vector<std::string>{"search", "keys", "--json"},
                                        std::vector<std::string>{"search", "keys"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const Outcome r = runVorn(MountProgram, args, true);
    EXPECT_EQ(r.status, 1);
    // Only the prefix is fixed; the text after it is left open and shown on failure.
    EXPECT_TRUE(r.err.starts_with("Error: write output: ")) << r.err;
  }
}

}  // namespace
}  // namespace ferno::app
