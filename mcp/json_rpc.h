#pragma once
// JSON-RPC 2.0 as the tool server speaks it: one message per line, read from a line into a request,
// a notification or something to answer with an error, and answers written back as one compact line.
#include <string>
#include <string_view>

#include <rapidjson/document.h>

namespace ferno::mcp {

inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;

struct Message {
  enum class Kind {
    Request,       // answer it
    Notification,  // never answered
    Response,      // the peer answering a request of ours (this server sends none): dropped
    Invalid,       // answer `errorCode` with `id`
  };
  Kind kind = Kind::Invalid;
  // The request's id as compact JSON text; "null" when the message has no usable one.
  std::string id = "null";
  std::string method;
  // The "params" member, or nullptr when the message has none. Points into `doc`.
  const rapidjson::Value* params = nullptr;
  int errorCode = 0;
  rapidjson::Document doc;
};

// Reads one line (without its line break) holding one message (the server takes a batch apart first). Not JSON: Invalid with kParseError. Not one request
// object (a batch, no "jsonrpc": "2.0", a method that is not a string, an id that is neither a
// string nor an integer, params that are neither an object nor an array): Invalid with
// kInvalidRequest, carrying the id when it was usable.
Message readMessage(std::string_view line);

// {"jsonrpc":"2.0","id":<id>,"result":<result>} for an id as Message::id holds it and a result as
// compact JSON text. No line break.
std::string resultMessage(std::string_view id, std::string_view result);
// {"jsonrpc":"2.0","id":<id>,"error":{"code":<code>,"message":<message>}}. No line break.
std::string errorMessage(std::string_view id, int code, std::string_view message);

}  // namespace ferno::mcp
