// Reading one line of the channel: which lines are requests, notifications, answers of the peer or
// invalid, and which id an answer must carry.
#include "mcp/json_rpc.h"

#include <gtest/gtest.h>

namespace ferno::mcp {
namespace {

using Kind = Message::Kind;

TEST(ReadMessage, Kinds) {
  struct Case {
    std::string_view line;
    Kind kind;
    std::string_view id;
    int code;
  };
  const Case cases[] = {
      {R"({"jsonrpc":"2.0","id":7,"method":"ping"})", Kind::Request, "7", 0},
      {R"({"jsonrpc":"2.0","id":"a\"b","method":"ping","params":{}})", Kind::Request, R"("a\"b")", 0},
      {R"({"jsonrpc":"2.0","id":12345678901234567,"method":"ping"})", Kind::Request, "12345678901234567", 0},
      {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", Kind::Notification, "null", 0},
      {R"({"jsonrpc":"2.0","id":3,"result":{}})", Kind::Response, "null", 0},
      {R"({"jsonrpc":"2.0","id":3,"error":{"code":1,"message":"x"}})", Kind::Response, "null", 0},
      {"not json", Kind::Invalid, "null", kParseError},
      {R"({"jsonrpc":"2.0","id":1,"method":"ping")", Kind::Invalid, "null", kParseError},
      {"[]", Kind::Invalid, "null", kInvalidRequest},
      {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])", Kind::Invalid, "null", kInvalidRequest},
      {R"({"id":1,"method":"ping"})", Kind::Invalid, "1", kInvalidRequest},
      {R"({"jsonrpc":"1.0","id":1,"method":"ping"})", Kind::Invalid, "1", kInvalidRequest},
      {R"({"jsonrpc":"2.0","id":1,"method":5})", Kind::Invalid, "1", kInvalidRequest},
      {R"({"jsonrpc":"2.0","id":null,"method":"ping"})", Kind::Invalid, "null", kInvalidRequest},
      {R"({"jsonrpc":"2.0","id":1.5,"method":"ping"})", Kind::Invalid, "null", kInvalidRequest},
      {R"({"jsonrpc":"2.0","id":{},"method":"ping"})", Kind::Invalid, "null", kInvalidRequest},
      {R"({"jsonrpc":"2.0","id":2,"method":"ping","params":"x"})", Kind::Invalid, "2", kInvalidRequest},
      {R"({"jsonrpc":"2.0","id":2})", Kind::Invalid, "2", kInvalidRequest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Message m = readMessage(c.line);
    EXPECT_EQ(m.kind, c.kind);
    EXPECT_EQ(m.id, c.id);
    EXPECT_EQ(m.errorCode, c.code);
  }
}

TEST(ReadMessage, MethodAndParams) {
  Message m = readMessage(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"x"}})");
  ASSERT_EQ(m.kind, Kind::Request);
  EXPECT_EQ(m.method, "tools/call");
  ASSERT_NE(m.params, nullptr);
  EXPECT_TRUE(m.params->IsObject());
  EXPECT_EQ(readMessage(R"({"jsonrpc":"2.0","id":1,"method":"ping"})").params, nullptr);
}

TEST(Answers, OneLineEachWithTheIdAsGiven) {
  EXPECT_EQ(resultMessage(R"("a")", R"({"x":1})"), R"({"jsonrpc":"2.0","id":"a","result":{"x":1}})");
  EXPECT_EQ(errorMessage("4", kMethodNotFound, "Method not found: a\nb"),
            R"({"jsonrpc":"2.0","id":4,"error":{"code":-32601,"message":"Method not found: a\nb"}})");
}

}  // namespace
}  // namespace ferno::mcp
