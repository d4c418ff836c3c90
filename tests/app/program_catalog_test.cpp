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
#include "support/in_stream.h"
#include "support/out_stream.h"
#include "tests/testkit/broken_streams.h"

namespace ferno::app {
namespace {

struct Outcome {
  int status;
  std::string out, err;
};

// The program's factory carries its catalog; without it the commands collect the live tree's.
enum class Catalog { Carried, Live };

std::shared_ptr<Factory> programFactory(Catalog catalog, OutStream& out, OutStream& err) {
  auto manifest = config::Load(config::kEmbeddedManifest);
  EXPECT_TRUE(manifest);
  static StringInStream noInput;
  auto f = runtime::newFactory(*manifest, out, err, noInput);
  if (catalog == Catalog::Carried) f->Catalog = programCatalog;
  return f;
}

Outcome runVorn(Catalog catalog, std::vector<std::string> args, bool badOutput = false) {
  StringOutStream kept, err;
  testkit::BrokenOutput broken;
  OutStream& out = badOutput ? static_cast<OutStream&>(broken) : kept;
  const int status = run(programFactory(catalog, out, err), MountProgram, std::move(args));
  return {status, kept.str(), err.str()};
}

TEST(ProgramCatalog, IsTheCatalogOfTheLiveTree) {
  StringOutStream out, err;
  auto f = programFactory(Catalog::Live, out, err);
  std::unique_ptr<cli::Command> root = NewApp(f);
  ASSERT_TRUE(MountProgram(*root, f));
  const catalog::Catalog live = catalog::BuildCatalog(*root, "", "", true, {});
  ASSERT_EQ(live.Commands.size(), 65u);
  auto bytes = catalog::encodePrebuiltCatalog(live.Commands);
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(*bytes == prebuiltCatalogData()) << "the catalog made at build time is stale";

  const catalog::PrebuiltCatalog* carried = programCatalog();
  ASSERT_NE(carried, nullptr);
  EXPECT_EQ(carried->size(), 65u);
}

TEST(ProgramCatalog, CommandsAndSearchWriteWhatTheLiveTreeGives) {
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
    const Outcome carried = runVorn(Catalog::Carried, args);
    const Outcome live = runVorn(Catalog::Live, args);
    EXPECT_EQ(carried.status, live.status);
    EXPECT_TRUE(carried.out == live.out) << carried.out.substr(0, 2000);
    EXPECT_EQ(carried.err, live.err);
  }
  // The strong cases are not empty answers that would agree trivially.
  EXPECT_GT(runVorn(Catalog::Carried, {"commands", "--json"}).out.size(), 100000u);
  EXPECT_NE(runVorn(Catalog::Carried, {"search", "keys"}).out.find("keys list-keys\n"), std::string::npos);
}

TEST(ProgramCatalog, AFailingOutputStreamIsTheError) {
  for (std::vector<std::string> args : {std::vector<std::string>{"commands", "--json"},
                                        std::vector<std::string>{"commands"},
                                        std::vector<std::string>{"search", "keys", "--json"},
                                        std::vector<std::string>{"search", "keys"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const Outcome r = runVorn(Catalog::Carried, args, true);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("Error: write output: ")) << r.err;
  }
}

}  // namespace
}  // namespace ferno::app
