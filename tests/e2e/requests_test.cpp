// What vorn puts on the wire: methods, paths, queries, headers and bodies, as the gateway logged them.
#include "tests/e2e/vorn_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferno::e2e {
namespace {

// Each test compares the gateway's log with what a command should have sent. runOne expects a log
// of exactly one entry, so a test that calls it again, or has queried the gateway itself in
// between, first empties the log with gateway().reset() or clearRequests().
class RequestTest : public VornTest {
 protected:
  // Runs vorn, expects it to have sent exactly one request, and returns that request.
  rapidjson::Document runOne(const Args& args, int exitCode, const std::string& stdinText = "") {
    RunResult result = vorn(args, stdinText);
    // These are EXPECT checks because a fatal ASSERT works only in a function returning void;
    // after a failure the caller still gets a document.
    EXPECT_EQ(result.exitCode, exitCode) << result.err;
    auto log = logged();
    EXPECT_EQ(log.Size(), 1u) << compact(log);
    rapidjson::Document entry;
    // The deep copy uses entry's own allocator, so the returned document does not depend on log,
    // which ends with this call. With an empty log it stays a JSON null.
    if (log.Size() > 0) entry.CopyFrom(log[0], entry.GetAllocator());
    out_ = result.out;
    err_ = result.err;
    return entry;
  }
  // Both hold the output of the latest runOne; calling vorn() directly leaves them unchanged.
  std::string out_, err_;
};

TEST_F(RequestTest, GetsCarryTheStoredCredentialAndTheStandardHeaders) {
  struct Case {
    Args args;
    std::string path;
    std::string shown;  // a line of the rendered answer
  };
  // The first three cases ask for JSON, and their expected lines include its indentation. The last
  // gives no -o, so its line comes from the default table.
  const Case cases[] = {
      {{"keys", "get-key", "--key-id", "k1", "-o", "json"}, "/vorn/keys/k1", R"(  "alias": "first key",)"},
      {{"keys", "list-keys", "-o", "json"}, "/vorn/keys", R"(    "k2")"},
      {{"health", "hello", "-o", "json"}, "/hello", R"(  "status": "pass",)"},
      {{"policies", "list-policies"}, "/vorn/policies", "Gold tier       gold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(joined(c.args));
    gateway().reset();
    auto entry = runOne(c.args, 0);
    EXPECT_EQ(err_, "");
    EXPECT_NE(out_.find(c.shown), std::string::npos) << out_;
    EXPECT_EQ(member(entry, "method"), "GET");
    EXPECT_EQ(member(entry, "path"), c.path);
    EXPECT_EQ(member(entry, "query"), "");
    EXPECT_EQ(member(entry, "body"), "");
    EXPECT_EQ(loggedHeader(entry, "Authorization"), "Bearer test-token");
    EXPECT_EQ(loggedHeader(entry, "Accept"), "application/json");
    EXPECT_EQ(loggedHeader(entry, "User-Agent"), "vorn");
    EXPECT_EQ(loggedHeader(entry, "Content-Type"), "");
  }
}

TEST_F(RequestTest, SetEntriesBuildATypedJsonBody) {
  struct Case {
    Args sets;
    std::string body;  // exactly as sent: compact, members sorted
  };
  // Values given with --set are typed: 007 becomes the number 7 and 1e3 becomes 1000, null and
  // lower-case false become JSON literals, while True and an empty value are strings. In a name, a
  // dot opens a nested object and [n] an array element, with skipped positions filled by null:
  // tags[2]=x puts two nulls before "x". A later --set replaces an earlier one, so meta_data=2
  // drops the object that meta_data.a=1 had built.
  const Case cases[] = {
      {{"--set", "rate=100", "--set", "alias=ci", "--set", "is_inactive=false", "--set", "per=2.5"},
       R"({"alias":"ci","is_inactive":false,"per":2.5,"rate":100})"},
      {{"--set", "rate=007", "--set", "per=1e3", "--set", "alias=True", "--set", "org_id=", "--set", "hmac_string=null"},
       R"({"alias":"True","hmac_string":null,"org_id":"","per":1000,"rate":7})"},
      {{"--set-str", "alias=5", "--set", "tags=[]"}, R"({"alias":"5","tags":[]})"},
      {{"--set", "tags[2]=x"}, R"({"tags":[null,null,"x"]})"},
      {{"--set", "meta_data.team=ops", "--set", "meta_data.level=2", "--set", "smoothing.enabled=true"},
       R"({"meta_data":{"level":2,"team":"ops"},"smoothing":{"enabled":true}})"},
      {{"--set", "access_rights.httpbin.allowed_urls[0].url=/get", "--set",
        "access_rights.httpbin.allowed_urls[0].methods[1]=GET"},
       R"({"access_rights":{"httpbin":{"allowed_urls":[{"methods":[null,"GET"],"url":"/get"}]}}})"},
      // --set-str entries apply after every --set, whatever the order on the command line.
      {{"--set-str", "alias=text", "--set", "alias=9"}, R"({"alias":"text"})"},
      {{"--set", "meta_data.a=1", "--set", "meta_data=2"}, R"({"meta_data":2})"},
      {{"--set", "alias=a<b>&c=d"}, R"({"alias":"a\u003cb\u003e\u0026c=d"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(joined(c.sets));
    gateway().reset();
    Args args{"keys", "create-key", "-o", "json"};
    args.insert(args.end(), c.sets.begin(), c.sets.end());
    auto entry = runOne(args, 0);
    EXPECT_EQ(member(entry, "method"), "POST");
    EXPECT_EQ(member(entry, "path"), "/vorn/keys/create");
    EXPECT_EQ(member(entry, "body"), c.body);
    EXPECT_EQ(loggedHeader(entry, "Content-Type"), "application/json");
    EXPECT_NE(out_.find(R"("action": "added")"), std::string::npos) << out_;
  }
}

TEST_F(RequestTest, FileBodiesAreSentByteForByte) {
  // The uneven spacing and the final line feed are deliberate test data: parsing and rewriting
  // this text would change its bytes and fail the comparison.
  const std::string json = "{ \"alias\": \"from file\",\n  \"rate\": 7 }\n";
  auto file = writeFile("key.json", json);
  auto empty = writeFile("empty.json", "");
  struct Case {
    std::string name;
    Args args;
    std::string stdinText;
    std::string body;
  };
  // In the first five cases the bytes pass through untouched, even when there are none. The last
  // two are parsed and written anew in compact form: rate=200 replaces the file's 7 and keeps its
  // alias, while alias=x keeps the rate of 7.
  const Case cases[] = {
      {"standard input", {"keys", "create-key", "--file", "-"}, json, json},
      {"a file, short flag", {"keys", "create-key", "-f", file.string()}, "", json},
      {"empty standard input", {"keys", "create-key", "--file", "-"}, "", ""},
      {"empty file", {"keys", "create-key", "--file", empty.string()}, "", ""},
      {"stdin for an update", {"keys", "update-key", "--key-id", "k2", "--file", "-"}, R"({"rate":3})", R"({"rate":3})"},
      // Entries beside a file amend it: an update never loses the file's other fields.
      {"file amended by --set", {"keys", "update-key", "--key-id", "k2", "-f", file.string(), "--set", "rate=200"}, "",
       R"({"alias":"from file","rate":200})"},
      {"stdin amended by --set-str", {"keys", "create-key", "--file", "-", "--set-str", "alias=x"}, json,
       R"({"alias":"x","rate":7})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gateway().reset();
    auto entry = runOne(c.args, 0, c.stdinText);
    EXPECT_EQ(member(entry, "body"), c.body);
    EXPECT_EQ(entry["status"].GetInt(), 200);
    // The two empty inputs leave the header unchecked.
    if (!c.body.empty()) {
      EXPECT_EQ(loggedHeader(entry, "Content-Type"), "application/json");
    }
  }
  // The gateway stored what the file said.
  gateway().reset();
  ASSERT_EQ(vorn({"keys", "update-key", "--key-id", "k2", "--file", "-"}, json).exitCode, 0);
  // Reads the key straight from the gateway, so the check does not rest on vorn's own output.
  auto stored = gateway().get("/vorn/keys/k2", gateway().authHeaders()).json();
  EXPECT_EQ(member(stored, "alias"), "from file");
  EXPECT_EQ(stored["rate"].GetInt(), 7);
}

TEST_F(RequestTest, AddCertSendsThePemFileAsPlainText) {
  const std::string pem = "-----BEGIN CERTIFICATE-----\nMIIBszCCAVmgAwIBAgIUe2e\n-----END CERTIFICATE-----\n";
  auto file = writeFile("cert.pem", pem);
  struct Case {
    std::string name;
    Args args;
    std::string stdinText;
    std::string query;
  };
  // The first case passes no standard input, so its body can come only from the file; the second
  // covers a call without an organisation, whose query must be empty.
  const Case cases[] = {
      {"file with org", {"certs", "add-cert", "--org_id", "o1", "--file", file.string(), "-o", "json"}, "", "org_id=o1"},
      {"standard input", {"certs", "add-cert", "-f", "-", "-o", "json"}, pem, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gateway().reset();
    auto entry = runOne(c.args, 0, c.stdinText);
    EXPECT_EQ(member(entry, "method"), "POST");
    EXPECT_EQ(member(entry, "path"), "/vorn/certs");
    EXPECT_EQ(member(entry, "query"), c.query);
    EXPECT_EQ(member(entry, "body"), pem);
    EXPECT_EQ(loggedHeader(entry, "Content-Type"), "text/plain");
    EXPECT_NE(out_.find(R"("message": "Certificate added")"), std::string::npos) << out_;
  }
  // The certificate is now listed under its organisation.
  gateway().reset();
  // Reuses the first case because it names o1 and needs no standard input. The reset before it
  // drops the uploads of the loop, which is why exactly one certificate is expected below.
  ASSERT_EQ(vorn(cases[0].args).exitCode, 0);
  RunResult listed = vorn({"certs", "list-certs", "--org_id", "o1", "-o", "json"});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  auto doc = parseJson(listed.out);
  ASSERT_TRUE(doc.IsObject() && doc["certs"].IsArray()) << listed.out;
  EXPECT_EQ(doc["certs"].Size(), 1u);
}

TEST_F(RequestTest, RevokeAllTokensSendsTheFormFile) {
  const std::string form = "client_id=client-1&client_secret=Y2rgID12BTZus9UvdoQ7";
  auto file = writeFile("revoke.form", form);
  // Asks the gateway directly, and that call is logged like one from vorn. The count is of a
  // single answer, not of every token the client has: the paged test below finds tokens past the
  // tenth.
  auto tokens = [&] {
    return gateway().get("/vorn/oauth/clients/httpbin/client-1/tokens", gateway().authHeaders()).json().Size();
  };
  ASSERT_EQ(tokens(), 10u);
  // Removes the log entry left by tokens(); otherwise runOne would count two requests.
  gateway().clearRequests();

  auto entry = runOne({"oauth", "revoke-all-tokens", "--file", file.string(), "-o", "json"}, 0);
  EXPECT_EQ(member(entry, "method"), "POST");
  EXPECT_EQ(member(entry, "path"), "/vorn/oauth/revoke_all");
  EXPECT_EQ(member(entry, "body"), form);
  EXPECT_EQ(loggedHeader(entry, "Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(entry["status"].GetInt(), 200);
  EXPECT_EQ(tokens(), 0u);

  // A wrong secret in the form is the gateway's refusal, reported as an API error.
  gateway().reset();
  auto wrong = writeFile("wrong.form", "client_id=client-1&client_secret=nope");
  // The reset above brought the ten tokens back after the successful revocation, so finding 10
  // again afterwards shows that the refused call removed none. Exit code 3 is the API error.
  entry = runOne({"oauth", "revoke-all-tokens", "-f", wrong.string()}, 3);
  EXPECT_EQ(entry["status"].GetInt(), 403);
  EXPECT_EQ(tokens(), 10u);
}

TEST_F(RequestTest, PathValuesAreEscapedAsOneSegment) {
  struct Case {
    Args args;
    std::string path;
    // A case with 3 is one the gateway refuses; its request has been logged by then, so the path
    // can still be compared.
    int exitCode;
  };
  // A slash in a value must not start a new segment, so a/b c becomes a%2Fb%20c. The marks in
  // keep-_.~$&+:=@ stay as they are, while ; , ? # and % are escaped, and text beyond ASCII is
  // escaped byte by byte as UTF-8. A dot is escaped only when the whole value is one or two dots,
  // which a URL parser would otherwise treat as a step in the path.
  const Case cases[] = {
      {{"keys", "create-custom-key", "--key-id", "a/b c", "--set", "rate=5"}, "/vorn/keys/a%2Fb%20c", 0},
      {{"keys", "create-custom-key", "--key-id", "x;y,z?", "--set", "rate=5"}, "/vorn/keys/x%3By%2Cz%3F", 0},
      {{"keys", "create-custom-key", "--key-id", "keep-_.~$&+:=@", "--set", "rate=5"}, "/vorn/keys/keep-_.~$&+:=@", 0},
      {{"keys", "create-custom-key", "--key-id", "100%", "--set", "rate=5"}, "/vorn/keys/100%25", 0},
      {{"keys", "create-custom-key", "--key-id", "\xC3\xA9#", "--set", "rate=5"}, "/vorn/keys/%C3%A9%23", 0},
      {{"oauth", "get-o-auth-client", "--api-id", "a b", "--key-name", "c/d"}, "/vorn/oauth/clients/a%20b/c%2Fd", 3},
      // Dot segments are sent as they are written, never resolved against the path.
      {{"keys", "delete-key", "--key-id", ".."}, "/vorn/keys/%2E%2E", 3},
      {{"keys", "delete-key", "--key-id", "."}, "/vorn/keys/%2E", 3},
      {{"oauth", "delete-o-auth-client", "--api-id", "..", "--key-name", "tokens"},
       "/vorn/oauth/clients/%2E%2E/tokens", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(joined(c.args));
    gateway().reset();
    auto entry = runOne(c.args, c.exitCode);
    EXPECT_EQ(member(entry, "path"), c.path);
  }

  // The id comes back whole: the gateway stored "a/b c", and vorn finds it again by that id.
  gateway().reset();
  ASSERT_EQ(vorn({"keys", "create-custom-key", "--key-id", "a/b c", "--set", "alias=slashed"}).exitCode, 0);
  // A second process must escape the id in the same way to reach the stored key, so this covers
  // both writing and reading.
  RunResult got = vorn({"keys", "get-key", "--key-id", "a/b c", "-o", "json"});
  ASSERT_EQ(got.exitCode, 0) << got.err;
  EXPECT_EQ(member(parseJson(got.out), "alias"), "slashed");
  RunResult listed = vorn({"keys", "list-keys", "-o", "json"});
  EXPECT_NE(listed.out.find(R"("a/b c")"), std::string::npos) << listed.out;
}

TEST_F(RequestTest, QueriesAreSortedAndCarryDefaults) {
  struct Case {
    Args args;
    std::string path;
    std::string query;
  };
  // A space becomes + here, not %20 as in a path, and & becomes %26 so that it cannot split the
  // value. A switch given alone is sent as true, --hashed=false is sent as false, and a switch
  // left out adds nothing, unlike the page number with its default.
  const Case cases[] = {
      // The paged call always sends its page, 1 unless the user chose another.
      {{"oauth", "get-o-auth-client-tokens", "--api-id", "httpbin", "--key-name", "client-1"},
       "/vorn/oauth/clients/httpbin/client-1/tokens", "page=1"},
      {{"oauth", "get-o-auth-client-tokens", "--api-id", "httpbin", "--key-name", "client-1", "--page", "20"},
       "/vorn/oauth/clients/httpbin/client-1/tokens", "page=20"},
      // Declared as suppress_reset then hashed; sent sorted by name.
      {{"keys", "create-custom-key", "--key-id", "k9", "--suppress_reset", "1", "--hashed"}, "/vorn/keys/k9",
       "hashed=true&suppress_reset=1"},
      {{"keys", "get-key", "--key-id", "k1", "--hashed=false"}, "/vorn/keys/k1", "hashed=false"},
      {{"keys", "get-key", "--key-id", "k1"}, "/vorn/keys/k1", ""},
      {{"organisation", "list-org-keys", "--filter", "a b&c"}, "/vorn/org/keys", "filter=a+b%26c"},
      {{"vorn", "create-api-oas", "--set_default", "--new_version_name", "v3", "--base_api_id", "petstore",
        "--base_api_version_name", "v 1"},
       "/vorn/apis/oas", "base_api_id=petstore&base_api_version_name=v+1&new_version_name=v3&set_default=true"},
      {{"certs", "list-certs", "--mode", "detailed", "--org_id", "default"}, "/vorn/certs",
       "mode=detailed&org_id=default"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(joined(c.args));
    gateway().reset();
    auto entry = runOne(c.args, 0);
    EXPECT_EQ(member(entry, "path"), c.path);
    EXPECT_EQ(member(entry, "query"), c.query);
  }
}

TEST_F(RequestTest, PagedCallReturnsThePageTheGatewayServed) {
  RunResult first = vorn({"oauth", "get-o-auth-client-tokens", "--api-id", "httpbin", "--key-name", "client-1", "-o", "json"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  auto page = parseJson(first.out);
  ASSERT_TRUE(page.IsArray()) << first.out;
  ASSERT_EQ(page.Size(), 10u);
  EXPECT_EQ(member(page[0], "code"), "tok-client-1-001");

  // Page 20 lies past the end, and the gateway answers with its last page: in pages of ten, the
  // third starts at token 021 and holds the remaining five. No reset is needed between the runs,
  // since neither goes through runOne and its count of the log.
  RunResult later = vorn({"oauth", "get-o-auth-client-tokens", "--api-id", "httpbin", "--key-name", "client-1",
                          "--page", "20", "-o", "json"});
  ASSERT_EQ(later.exitCode, 0) << later.err;
  page = parseJson(later.out);
  ASSERT_TRUE(page.IsArray()) << later.out;
  // The size is asserted before page[0] is read, because indexing an empty array is not allowed.
  ASSERT_EQ(page.Size(), 5u);
  EXPECT_EQ(member(page[0], "code"), "tok-client-1-021");
}

}  // namespace
}  // namespace ferno::e2e
