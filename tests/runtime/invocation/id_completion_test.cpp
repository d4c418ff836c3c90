// Completion of resource ids: what a list answer offers, and the one request behind a Tab.
#include "runtime/id_completion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/completion_engine.h"
#include "cli/global_flags.h"
#include "runtime/build_flat.h"
#include "tests/runtime/invocation/fake_transport.h"

namespace ferno::runtime {
namespace {

using testing::FakeTransport;

// Passes an answer body and a hint to idsInAnswer and compares the whole result, so order counts
// as well as content. No request is made here. A body that is not JSON, or an ItemsPath that leads
// to something other than a list, gives no ids rather than an error.
TEST(IdCompletion, TheIdsOfAnAnswer) {
  struct Case {
    const char* label;
    std::string body;
    // Without ItemsPath the list is the top of the answer itself. The fields are dotted paths, so
    // "x.info.id" steps through two objects.
    model::IdCompletionHint hint;
    // A tab parts the id from its description. An element that has an id but no description gives
    // the bare id, as "b" does.
    std::vector<std::string> ids;
  };
  std::string accents;
  // The expected description stops at 80 bytes. At two bytes a character that is 40 whole ones, so
  // no character is split.
  for (int i = 0; i < 50; ++i) accents += "\xc3\xa9";  // 100 bytes of "é"
  // A number serves as an id (7 becomes "7"), but an element with no id or with a boolean one is
  // skipped. Control characters in a description turn into one space apiece: the tab and the
  // escape before "[31m" leave two spaces. An id with characters special to a shell is dropped
  // whole, not quoted, and so is an empty one.
  const Case cases[] = {
      {"texts in a member", R"({"keys": ["k1", "k2"]})", {.ItemsPath = "keys"}, {"k1", "k2"}},
      {"a field with a description", R"([{"id": "a", "name": "A"}, {"id": 7, "name": "Seven"}, {"name": "no id"},
                                         {"id": true}, {"id": "b"}])",
       {.IDField = "id", .DescriptionField = "name"}, {"a\tA", "7\tSeven", "b"}},
      {"nested fields; control characters in a description",
       R"([{"x": {"info": {"id": "p"}}, "info": {"title": "Pet\nstore\t\u001b[31m"}}])",
       {.IDField = "x.info.id", .DescriptionField = "info.title"}, {"p\tPet store  [31m"}},
      {"ids a shell would read as more than a word",
       R"J({"keys": ["ok-1", "$(touch x)", "a b", "it's", "`x`", "a;b", "a|b", "new\nline", "", "u~/A_z.9+@:%=^,"]})J",
       {.ItemsPath = "keys"}, {"ok-1", "u~/A_z.9+@:%=^,"}},
      // bash puts a home folder in place of a "~" that starts a word or follows "=" or ":" in a word
      // that looks like an assignment.
      {"ids bash would expand", R"({"keys": ["~", "~root", "a=~", "a=b:~", "a~b", "a=b~"]})", {.ItemsPath = "keys"},
       {"a~b", "a=b~"}},
      {"a long description, cut between characters", R"([{"id": "a", "d": ")" + accents + R"("}])",
       {.IDField = "id", .DescriptionField = "d"}, {"a\t" + accents.substr(0, 80)}},
      {"not JSON", "<html>", {}, {}},
      {"no list there", R"({"keys": {"a": 1}})", {.ItemsPath = "keys"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(idsInAnswer(c.body, c.hint), c.ids);
  }
}

// Both operations take this parameter, which lets the value typed for get-client fill the path of
// list-clients.
const ParamSpec kApiID{.Name = "apiID", .Flag = "api-id", .In = "path", .ValueType = "string", .Help = "API.",
                       .Required = true};
const ParamSpec kKeyName{.Name = "keyName", .Flag = "key-name", .In = "path", .ValueType = "string",
                         .Help = "Client.", .Required = true};
const ParamSpec kGetParams[] = {kApiID, kKeyName};
const ParamSpec kListParams[] = {kApiID};

// get-client's --key-name completes from list-clients, whose path needs the API.
class ClientsSource final : public OperationSource {
 public:
  std::string_view service() const override { return "Test API"; }
  std::size_t size() const override { return 2; }
  OperationHead head(std::size_t op) const override { return {specs_[op].Group, specs_[op].Use}; }
  std::shared_ptr<const CommandSpec> spec(std::size_t op) const override {
    // The aliasing constructor with an empty owner yields a pointer that owns nothing. It stays
    // valid only as long as this source, which holds the specs as a member.
    return std::shared_ptr<const CommandSpec>(std::shared_ptr<const void>(), &specs_[op]);
  }
  // List is an index into specs_, so 1 means list-clients. For other flags there is no hint, and
  // the last test relies on that for --api-id.
  std::optional<IdCompletionHint> idCompletion(std::size_t op, std::string_view flag) const override {
    if (op == 0 && flag == "key-name") return IdCompletionHint{.List = 1, .IDField = "client_id"};
    return std::nullopt;
  }

 private:
  // The order is fixed by idCompletion, which names these entries by position, and size() must
  // match their number.
  const CommandSpec specs_[2] = {
      {.Group = "OAuth", .Use = "get-client", .Short = "Get", .Method = "GET", .PathTpl = "/clients/{apiID}/{keyName}",
       .Params = kGetParams},
      {.Group = "OAuth", .Use = "list-clients", .Short = "List", .Method = "GET", .PathTpl = "/clients/{apiID}",
       .Params = kListParams},
  };
};

// A command tree with one scripted transport behind it. The two switches are read when the host
// hook runs, not when the tree is built, so a test may set them after construction.
struct Tab {
  std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
  bool withCredential = true;
  bool hostFails = false;
  std::vector<bool> refreshAllowed;  // one entry per host look-up
  std::unique_ptr<cli::Command> root = cli::newCommand("vorn", "root");

  Tab() {
    root->addGroup("modules", "Modules:");
    cli::addGlobalFlags(*root, "VORN_HOST");
    OperationRunHooks hooks;
    // The hook captures this, so a Tab must stay where it was built; the tests hold it as a local
    // and don't move it.
    hooks.loadHostOptions = [this](cli::Command&, std::string_view, bool allowRefresh, bool) -> Result<HostClientOptions> {
      // Recorded before the failure check, so a look-up that fails is counted too.
      refreshAllowed.push_back(allowRefresh);
      if (hostFails) return fail("multiple hosts configured");
      HostClientOptions out{"gw.test", testing::clientWith(transport)};
      out.Client.Retries = 0;  // what a command would get: retries that a Tab must switch off
      if (withCredential) out.Client.Auth = std::make_shared<const http::BearerAuth>("t0k");
      return out;
    };
    auto status = BuildFlat(*root, std::make_shared<ClientsSource>(), hooks);
    // A constructor has no result to return, so a failed build is thrown and ends the test that
    // made the Tab.
    if (!status) throw std::runtime_error(status.error().text());
  }

  // The words end with the flag whose value is wanted, and partial is what has been typed of that
  // value.
  cli::CompletionResult complete(std::vector<std::string> words, std::string_view partial = "") {
    return cli::complete(*root, words, partial);
  }
};

TEST(IdCompletion, OneRequestToTheListWithThePathFromTheLine) {
  Tab tab;
  // "d3" does not start with the typed "c", so it must be missing from the candidates.
  tab.transport->script.push_back({200, R"([{"client_id": "c1"}, {"client_id": "c2"}, {"client_id": "d3"}])"});
  // Taken before the call, so the deadline can only be measured from a later moment; the 100 ms
  // added below allow for that gap.
  const auto before = Clock::system()->now();
  const auto result = tab.complete({"oauth", "get-client", "--api-id", "a/b", "--key-name"}, "c");
  EXPECT_EQ(result.candidates, (std::vector<std::string>{"c1", "c2"}));
  EXPECT_EQ(result.directive, cli::kCompNoFileComp);
  ASSERT_EQ(tab.transport->sent.size(), 1u);
  const http::Request& sent = tab.transport->sent[0];
  EXPECT_EQ(sent.method, "GET");
  // The slash in "a/b" is escaped, which keeps the value inside one path segment.
  EXPECT_EQ(sent.url, "https://gw.test/clients/a%2Fb");
  EXPECT_EQ(sent.header.get("Authorization"), "Bearer t0k");
  // The time limit covers the whole exchange.
  ASSERT_TRUE(sent.ctx.deadline().has_value());
  EXPECT_LE(*sent.ctx.deadline() - before, kIdCompletionTimeLimit + std::chrono::milliseconds(100));
  EXPECT_EQ(tab.refreshAllowed, std::vector<bool>{false});  // the stored credential is never rewritten
}

TEST(IdCompletion, NothingToOfferAndNoFileNames) {
  struct Case {
    const char* label;
    std::vector<std::string> words;
    bool withCredential = true, hostFails = false;
    int status = 200;
    // How many requests must have reached the transport. It tells a refused answer (1) from a
    // completion that stopped before sending (0).
    std::size_t requests;
  };
  const Case cases[] = {
      {"an error answer, not asked again", {"oauth", "get-client", "--api-id", "a", "--key-name"}, true, false, 503, 1},
      {"no credential for the host", {"oauth", "get-client", "--api-id", "a", "--key-name"}, false, false, 200, 0},
      {"no host", {"oauth", "get-client", "--api-id", "a", "--key-name"}, true, true, 200, 0},
      {"the list needs the API, not on the line", {"oauth", "get-client", "--key-name"}, true, false, 200, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Tab tab;
    tab.withCredential = c.withCredential;
    tab.hostFails = c.hostFails;
    // Four equal answers are ready, so a retry after the 503 would get a further 503 and raise the
    // count above 1. In the other rows a request sent by mistake would find "c1" to offer.
    for (int i = 0; i < 4; ++i) tab.transport->script.push_back({c.status, R"([{"client_id": "c1"}])"});
    const auto result = tab.complete(c.words);
    EXPECT_TRUE(result.candidates.empty());
    EXPECT_EQ(result.directive, cli::kCompNoFileComp);
    EXPECT_EQ(tab.transport->sent.size(), c.requests);
  }
}

// With no hint for --api-id, the directive is the default one instead of the one that rules out
// file names, and nothing is sent.
TEST(IdCompletion, AFlagWithoutAListKeepsTheShellsDefault) {
  Tab tab;
  const auto result = tab.complete({"oauth", "get-client", "--api-id"});
  EXPECT_TRUE(result.candidates.empty());
  EXPECT_EQ(result.directive, cli::kCompDefault);
  EXPECT_TRUE(tab.transport->sent.empty());
}

}  // namespace
}  // namespace ferno::runtime
