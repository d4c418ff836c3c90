// The agent catalog on the real binary: listing, one command, the schema version and search.
#include "tests/e2e/vorn_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferno::e2e {
namespace {

// Starts the built binary as a process of its own and compares exit status and output with literal
// text, so wording, spacing and order are fixed along with the data. JSON output is parsed when
// single values matter and matched as text when key order or indentation does. The literals depend
// on the catalog inside the program: a new command changes the count of 65 in two tests.
TEST(CatalogTest, CommandsListsSixtyFiveSummariesSeparatedByEmptyLines) {
  RunResult r = runIsolated({"commands"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("apis create-api\n  Create an API definition\n  POST /vorn/apis\n\n"
                                "apis delete-api\n  Delete an API definition\n  DELETE /vorn/apis/{apiID}\n\n"))
      << r.out;
  // An empty line separates entries and must not end the output; the count below would take a
  // trailing one for another entry.
  EXPECT_FALSE(r.out.ends_with("\n\n"));
  // Counts separators and starts at one, because n entries have n - 1 empty lines between them: 64
  // finds give 65. The search resumes two characters on, past the pair just found.
  size_t summaries = 1;
  for (size_t at = r.out.find("\n\n"); at != std::string::npos; at = r.out.find("\n\n", at + 2)) ++summaries;
  EXPECT_EQ(summaries, 65u);
}

TEST(CatalogTest, CatalogJSONHoldsEveryEntryAndTheProgram) {
  RunResult r = runIsolated({"commands", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("{\n  \"catalog_schema_version\": 11,\n  \"cli\": {\n    \"name\": \"vorn\",\n"))
      << r.out.substr(0, 200);
  EXPECT_TRUE(r.out.ends_with("}\n"));
  rapidjson::Document catalog = parseJson(r.out);
  ASSERT_TRUE(catalog.IsObject());
  EXPECT_EQ(compact(catalog["cli"]["capabilities"]), R"(["skill.bundle"])");
  EXPECT_EQ(compact(catalog["output"]), R"({"default_format":"table","formats":["table","json","yaml","raw"]})");
  // Stops the test on a wrong count, so that element 0 exists when it is read below.
  ASSERT_EQ(catalog["commands"].Size(), 65u);

  // One command's JSON is the catalog's element with that path.
  RunResult show = runIsolated({"commands", "show", "apis", "create-api", "--json"});
  ASSERT_EQ(show.exitCode, 0) << show.err;
  // Both sides are reprinted in compact form, because the same object is indented deeper inside
  // the catalog than on its own.
  EXPECT_EQ(compact(parseJson(show.out)), compact(catalog["commands"][0]));
}

TEST(CatalogTest, ShowPrintsSummaryAndFlags) {
  RunResult r = runIsolated({"commands", "show", "apis", "create-api"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "apis create-api\n"
            "  Create an API definition\n"
            "  POST /vorn/apis\n"
            "\n"
            "Flags:\n"
            "  --base_api_id string  ID of the base API when the new API is a version of it. (query)\n"
            "  --base_api_version_name string  Version name to give the base API. (query)\n"
            "  --new_version_name string  Version name of the new API. (query)\n"
            "  --set_default bool  Make the new version the default version of the base API. (query)\n");

  RunResult required = runIsolated({"commands", "show", "keys", "get-key"});
  ASSERT_EQ(required.exitCode, 0) << required.err;
  // The line break and indentation before the flag and the two spaces after "required" tie the
  // match to a flag's own line, not to a mention in some description.
  EXPECT_NE(required.out.find("\n  --key-id string required  "), std::string::npos) << required.out;

  RunResult bare = runIsolated({"commands", "show", "apis", "list-apis"});
  EXPECT_EQ(bare.out, "apis list-apis\n  List API definitions\n  GET /vorn/apis\n");
}

TEST(CatalogTest, SchemaVersion) {
  RunResult text = runIsolated({"commands", "schema"});
  EXPECT_EQ(text.exitCode, 0);
  EXPECT_EQ(text.out, "catalog schema 11\n");
  RunResult json = runIsolated({"commands", "schema", "--json"});
  EXPECT_EQ(json.exitCode, 0);
  EXPECT_EQ(json.out, "{\n  \"catalog_schema_version\": 11\n}\n");
}

TEST(CatalogTest, SearchRanksAndLimits) {
  RunResult r = runIsolated({"search", "create", "api", "--limit", "1", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  rapidjson::Document results = parseJson(r.out);
  ASSERT_TRUE(results.IsArray());
  ASSERT_EQ(results.Size(), 1u);
  EXPECT_EQ(results[0]["score"].GetInt(), 280);
  EXPECT_EQ(compact(results[0]["command"]["path"]), R"(["apis","create-api"])");
  EXPECT_TRUE(r.out.starts_with("[\n  {\n    \"score\": 280,\n    \"command\": {\n      \"kind\": \"operation\",\n"));

  RunResult text = runIsolated({"search", "list", "apis"});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  // The empty line that ends the expected start is the separator before another hit, so list-apis
  // has to rank first, not merely be found.
  EXPECT_TRUE(text.out.starts_with("apis list-apis\n  List API definitions\n  GET /vorn/apis\n\n")) << text.out;
  EXPECT_EQ(text.out.find("280"), std::string::npos) << "scores are not shown";
}

TEST(CatalogTest, SearchWithoutLettersFindsNothing) {
  RunResult text = runIsolated({"search", "?!"});
  EXPECT_EQ(text.exitCode, 0);
  EXPECT_EQ(text.out, "");
  // The first -- ends the flags, so the second one is the search word. --json has to stand before
  // them to be read as a flag.
  RunResult json = runIsolated({"search", "--json", "--", "--"});
  EXPECT_EQ(json.exitCode, 0) << json.err;
  EXPECT_EQ(json.out, "[]\n");
}

TEST(CatalogTest, NotFoundAndMissingWordsFailWithStatusOne) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Show matches the whole path: a correct path with one word more is not found. The message
  // repeats the words joined by spaces, so the arguments a and b appear as "a b".
  const Case cases[] = {
      {{"commands", "show", "nosuch"}, "Error: generated command not found: nosuch\n"},
      {{"commands", "show", "a", "b"}, "Error: generated command not found: a b\n"},
      {{"commands", "show", "apis", "create-api", "extra"},
       "Error: generated command not found: apis create-api extra\n"},
      {{"commands", "show"}, "Error: requires at least 1 arg(s), only received 0\n"},
      {{"search"}, "Error: requires at least 1 arg(s), only received 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    RunResult r = runIsolated(c.args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}


#ifdef VORN_E2E_OAUTH_VORN_BIN
TEST(CatalogTest, TheBuildWithOAuthLoginCarriesTheSameCatalog) {
  // Only its manifest differs from vorn's: the catalog's commands answer as vorn's do.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"commands", "--json"}, {"commands", "show", "keys", "get-key"}, {"search", "keys", "--json"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    TempDir config, home;
    // runIsolated supplies the plain build's answer, so the OAuth build is started directly, with
    // fresh directories and the same kind of isolated options.
    RunResult oauth = testkit::runCommand(VORN_E2E_OAUTH_VORN_BIN, args, isolatedRun(config.path(), home.path()));
    RunResult plain = runIsolated(args);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(oauth.exitCode, 0) << oauth.err;
    EXPECT_EQ(oauth.err, "");
    // Compared inside EXPECT_TRUE so that a mismatch prints 400 characters rather than two whole
    // catalogs.
    EXPECT_TRUE(oauth.out == plain.out) << oauth.out.substr(0, 400);
  }
}
#endif

}  // namespace
}  // namespace ferno::e2e
