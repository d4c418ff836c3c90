// The server's answers line by line, with a runner that records the command lines it is handed
// instead of running them.
#include "mcp/server.h"

#include <gtest/gtest.h>

#include "app/program_catalog.h"
#include "mcp/tool_schema.h"
#include "support/in_stream.h"
#include "support/out_stream.h"

namespace ferno::mcp {
namespace {

struct Fixture {
  std::vector<CommandLine> calls;
  Server server;

  explicit Fixture(ToolFilter filter = {})
      : server(std::shared_ptr<const catalog::CatalogTables>(std::shared_ptr<const void>(), app::programCatalog()),
               *selectTools(*app::programCatalog(), filter), {"vorn", "1.2.3"}, [this](const CommandLine& line) {
          calls.push_back(line);
          return CallOutcome{"{\"ok\": true}\n", std::nullopt};
        }) {}
};

std::string request(std::string_view id, std::string_view method, std::string_view params = {}) {
  std::string line = fmt::format(R"({{"jsonrpc":"2.0","id":{},"method":"{}")", id, method);
  if (!params.empty()) line += fmt::format(R"(,"params":{})", params);
  return line + "}";
}

TEST(Server, Answers) {
  struct Case {
    std::string line;
    std::optional<std::string> answer;
  };
  const Case cases[] = {
      {request("1", "ping"), R"({"jsonrpc":"2.0","id":1,"result":{}})"},
      {request(R"("p")", "ping", "{}"), R"({"jsonrpc":"2.0","id":"p","result":{}})"},
      {request("2", "resources/list"), R"({"jsonrpc":"2.0","id":2,"error":{"code":-32601,"message":"Method not found: resources/list"}})"},
      {request("3", "tools/call", R"({"arguments":{}})"),
       R"({"jsonrpc":"2.0","id":3,"error":{"code":-32602,"message":"tools/call needs a name"}})"},
      {request("4", "tools/call", R"({"name":"keys_nope"})"),
       R"({"jsonrpc":"2.0","id":4,"error":{"code":-32602,"message":"Unknown tool: keys_nope"}})"},
      {request("5", "tools/call", R"({"name":"keys_get_key","arguments":[1]})"),
       R"({"jsonrpc":"2.0","id":5,"error":{"code":-32602,"message":"tools/call arguments must be an object"}})"},
      {request("6", "initialize", "{}"),
       R"({"jsonrpc":"2.0","id":6,"error":{"code":-32602,"message":"initialize needs a protocolVersion"}})"},
      {request("7", "ping", "[]"), R"({"jsonrpc":"2.0","id":7,"error":{"code":-32602,"message":"params must be an object"}})"},
      {"{", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})"},
      {R"({"jsonrpc":"2.0","id":8})", R"({"jsonrpc":"2.0","id":8,"error":{"code":-32600,"message":"Invalid Request"}})"},
      // Notifications are never answered, not even when unknown or malformed in their params.
      {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", std::nullopt},
      {R"({"jsonrpc":"2.0","method":"nope"})", std::nullopt},
      {R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"keys_get_key"}})", std::nullopt},
      {R"({"jsonrpc":"2.0","id":9,"result":{}})", std::nullopt},
      {"  \r", std::nullopt},
  };
  Fixture f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(f.server.handle(c.line), c.answer);
  }
  EXPECT_TRUE(f.calls.empty()) << "a notification or a refused call ran a command";
}

// A client of a protocol version with batches sends several messages as one array: each is answered
// as it would be alone, the answers together in one array, and none at all when only notifications
// were sent.
TEST(Server, ABatchIsAnsweredAsOneArray) {
  const std::string notification = R"({"jsonrpc":"2.0","method":"notifications/initialized"})";
  struct Case {
    std::string line;
    std::optional<std::string> answer;
  };
  const Case cases[] = {
      {"[" + request("1", "ping") + "," + notification + "," + request(R"("b")", "nope") + "]",
       R"([{"jsonrpc":"2.0","id":1,"result":{}},{"jsonrpc":"2.0","id":"b","error":{"code":-32601,"message":"Method not found: nope"}}])"},
      {"[" + notification + "]", std::nullopt},
      {" [1, [" + request("2", "ping") + "]]",
       R"([{"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}},{"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}}])"},
      {"[]", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}})"},
      {"[" + request("3", "ping"), R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})"},
  };
  Fixture f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(f.server.handle(c.line), c.answer);
  }
}

TEST(Server, InitializeAgreesOnTheClientsVersionWhenSpokenElseTheNewest) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"2025-11-25", "2025-11-25"}, {"2025-06-18", "2025-06-18"}, {"2025-03-26", "2025-03-26"},
      {"2024-11-05", "2024-11-05"}, {"2099-01-01", "2025-11-25"}, {"", "2025-11-25"},
  };
  Fixture f;
  for (auto [asked, agreed] : cases) {
    SCOPED_TRACE(asked);
    std::optional<std::string> answer =
        f.server.handle(request("1", "initialize", fmt::format(R"({{"protocolVersion":"{}","capabilities":{{}}}})", asked)));
    ASSERT_TRUE(answer);
    EXPECT_NE(answer->find(fmt::format(R"("result":{{"protocolVersion":"{}","capabilities":{{"tools":{{"listChanged":false}}}})", agreed)),
              std::string::npos)
        << *answer;
    EXPECT_NE(answer->find(R"("serverInfo":{"name":"vorn","version":"1.2.3"})"), std::string::npos) << *answer;
  }
}

TEST(Server, CallsRunTheirCommandLineAndArgumentErrorsRunNothing) {
  Fixture f;
  std::optional<std::string> ok =
      f.server.handle(request("1", "tools/call", R"({"name":"keys_get_key","arguments":{"key-id":"k1"}})"));
  ASSERT_EQ(f.calls.size(), 1u);
  EXPECT_EQ(f.calls[0].Args, (std::vector<std::string>{"keys", "get-key", "--key-id=k1"}));
  EXPECT_EQ(ok, R"({"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":"{\"ok\": true}\n"}],)"
                R"("structuredContent":{"ok":true},"isError":false}})");

  std::optional<std::string> refused =
      f.server.handle(request("2", "tools/call", R"({"name":"keys_get_key","arguments":{"hostname":"evil.test"}})"));
  EXPECT_EQ(f.calls.size(), 1u);
  EXPECT_EQ(refused, R"({"jsonrpc":"2.0","id":2,"result":{"content":[{"type":"text","text":"unknown argument \"hostname\" for keys_get_key"}],)"
                     R"("structuredContent":{"error":{"kind":"usage","message":"unknown argument \"hostname\" for keys_get_key"}},"isError":true}})");
}

TEST(Server, FilteredToolsAreNotCallable) {
  Fixture f({{}, true});
  EXPECT_EQ(f.server.handle(request("1", "tools/call", R"({"name":"keys_delete_key","arguments":{"key-id":"k1"}})")),
            R"({"jsonrpc":"2.0","id":1,"error":{"code":-32602,"message":"Unknown tool: keys_delete_key"}})");
  EXPECT_TRUE(f.calls.empty());
}

TEST(Serve, EveryLineUntilTheEnd) {
  // CRLF line ends, a blank line, and a last line without its line break.
  StringInStream in(request("1", "ping") + "\r\n\n" + R"({"jsonrpc":"2.0","method":"x"})" + "\n" + request("2", "ping"));
  StringOutStream out;
  Fixture f;
  ASSERT_TRUE(serve(in, out, f.server));
  EXPECT_EQ(out.str(), "{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{}}\n{\"jsonrpc\":\"2.0\",\"id\":2,\"result\":{}}\n");
}

TEST(Serve, ALineLargerThanAReadIsOneMessage) {
  const std::string id(200000, '7');  // a string id far longer than one read
  StringInStream in(request("\"" + id + "\"", "ping") + "\n");
  StringOutStream out;
  Fixture f;
  ASSERT_TRUE(serve(in, out, f.server));
  EXPECT_EQ(out.str(), "{\"jsonrpc\":\"2.0\",\"id\":\"" + id + "\",\"result\":{}}\n");
}

}  // namespace
}  // namespace ferno::mcp
