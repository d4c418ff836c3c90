/*
 * Checks how an error chain becomes a code, an exit status and a message, and how that result is
 * printed. `ClassifyError` searches the chain and picks one classification; `FormatError` writes
 * the message as text or as a JSON envelope and returns the exit status. Both fixtures bind the
 * embedded manifest before each test, because the not-authenticated message takes the program's
 * name from it.
 */
#include "ferno/errors.h"

#include <gtest/gtest.h>
#include <sstream>

#include "config/active_manifest.h"
#include "config/embedded_manifest.h"
#include "config/manifest.h"
#include "http/http_error.h"
#include "runtime/credentials.h"
#include "support/out_stream.h"

namespace ferno {
namespace {

// The not-authenticated message names the active manifest's program.
class ClassifyError : public ::testing::Test {
 protected:
  // The result of `Load` is dereferenced unchecked, so the embedded manifest has to be valid for
  // these tests to run.
  void SetUp() override { config::Bind(*config::Load(config::kEmbeddedManifest)); }
};
// The two fixtures share their names with the functions under test, which is why the calls below
// are written `ferno::ClassifyError` and `ferno::FormatError`.
class FormatError : public ClassifyError {};

Error httpError() { return http::makeHTTPError({"GET", "https://h/vorn/keys/k1", 404, "not found"}); }

TEST_F(ClassifyError, FollowsTheTableFirstMatchWins) {
  // `wrap` puts its text before the message, as in "call: GET ...", while an `Error` with a list
  // of causes shows its own text alone. In "marker beats http" the HTTP error stands first in the
  // list and still loses, so rank decides and not position. The FernoError row gives plain
  // "inner": the "outer", "joined" and "mid" texts around it are dropped.
  struct Case {
    const char* name;
    Error err;
    std::string code;
    int status;
    std::string message;
  } cases[] = {
      {"general", Error("boom"), "general", 1, "boom"},
      {"http", wrap(httpError(), "call"), "api_error", 3, "call: GET https://h/vorn/keys/k1: HTTP 404: not found"},
      {"not authenticated", runtime::NewNotAuthenticatedError(), "not_authenticated", 4,
       "not logged in to any vorn host; run `vorn auth login` to authenticate: not authenticated"},
      {"marker beats http", Error("both", {httpError(), wrap(runtime::ErrNotAuthenticated, "x")}),
       "not_authenticated", 4, "both"},
      {"text alone is not the marker", Error("not authenticated"), "general", 1, "not authenticated"},
      {"deep FernoError wins, prefix not shown",
       wrap(Error("joined", {httpError(), wrap(makeFernoError({"custom", "inner", 9, std::nullopt}), "mid")}), "outer"),
       "custom", 9, "inner"},
  };
  for (const auto& c : cases) {
    std::optional<FernoError> got = ferno::ClassifyError(c.err);
    ASSERT_TRUE(got) << c.name;
    EXPECT_EQ(got->Code, c.code) << c.name;
    EXPECT_EQ(got->ExitCode, c.status) << c.name;
    EXPECT_EQ(got->Message, c.message) << c.name;
  }
  EXPECT_FALSE(ferno::ClassifyError(std::nullopt));
}

TEST_F(ClassifyError, KeepsTheClassifiedErrorAsCause) {
  Error err = wrap(httpError(), "call");
  std::optional<FernoError> got = ferno::ClassifyError(err);
  ASSERT_TRUE(got && got->cause);
  // The cause is the outermost error that was passed in, including the "call" wrapper, and not the
  // HTTP error found inside it.
  EXPECT_TRUE(got->cause->sameAs(err));
  // A FernoError built from the classification still lets the chain below it be searched.
  EXPECT_NE(find<http::HTTPError>(makeFernoError(*got)), nullptr);
}

TEST_F(FormatError, JsonEnvelopeEscapesMarkup) {
  ferno::StringOutStream out;
  EXPECT_EQ(ferno::FormatError(Error("bad <b> & more"), "json", out), 1);
  EXPECT_EQ(out.str(),
            "{\n  \"error\": {\n    \"code\": \"general\",\n    \"message\": \"bad \\u003cb\\u003e \\u0026 more\"\n  }\n}\n");
}

// An error body from the server reaches the terminal in the message: its control characters are
// shown escaped there (line breaks kept), and stay exact in the JSON envelope.
TEST_F(FormatError, MessagesShowControlCharactersEscaped) {
  const Error err("HTTP 500: \x1b]0;owned\x07\x1b[2J\xc2\x9b" "31mboom\nsecond line\rX");
  ferno::StringOutStream text;
  EXPECT_EQ(ferno::FormatError(err, "table", text), 1);
  EXPECT_EQ(text.str(), "Error: HTTP 500: " R"(\x1b]0;owned\a\x1b[2J\u009b31mboom)" "\nsecond line" R"(\rX)" "\n");
  ferno::StringOutStream json;
  EXPECT_EQ(ferno::FormatError(err, "json", json), 1);
  EXPECT_EQ(json.str(), "{\n  \"error\": {\n    \"code\": \"general\",\n    \"message\": "
                        "\"HTTP 500: \\u001b]0;owned\\u0007\\u001b[2J\xc2\x9b" "31mboom\\nsecond line\\rX\"\n  }\n}\n");
}

TEST_F(FormatError, OtherFormatsPrintOneTextLine) {
  // The format name is matched exactly: "JSON" in capitals gets the text line, just as "bogus"
  // does.
  for (std::string format : {"table", "yaml", "raw", "JSON", "bogus"}) {
    ferno::StringOutStream out;
    EXPECT_EQ(ferno::FormatError(runtime::NewNotAuthenticatedError(), format, out), 4) << format;
    EXPECT_EQ(out.str(),
              "Error: not logged in to any vorn host; run `vorn auth login` to authenticate: not authenticated\n")
        << format;
  }
  // An empty message is still an error, with the prefix printed and status 1. No error at all
  // prints nothing, not even an empty JSON envelope, and gives 0.
  ferno::StringOutStream empty;
  EXPECT_EQ(ferno::FormatError(Error(""), "table", empty), 1);
  EXPECT_EQ(empty.str(), "Error: \n");
  ferno::StringOutStream none;
  EXPECT_EQ(ferno::FormatError(std::nullopt, "json", none), 0);
  EXPECT_EQ(none.str(), "");
}

}  // namespace
}  // namespace ferno
