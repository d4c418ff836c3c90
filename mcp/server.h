#pragma once
// The Model Context Protocol server over a line channel: initialize (the protocol version agreed),
// ping, tools/list and tools/call, each answered on one line; notifications are never answered.
// The tools are fixed when the server is made; a call is handed to the runner as its command line.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/catalog_tables.h"
#include "mcp/tool_call.h"
#include "support/error.h"
#include "support/in_stream.h"
#include "support/out_stream.h"

namespace ferno::mcp {

// Runs a call's command line as the program would and reports what it printed or how it failed.
using CallRunner = std::function<CallOutcome(const CommandLine& line)>;

struct ServerInfo {
  std::string Name;
  std::string Version;
};

// The protocol versions the server speaks, newest first.
inline constexpr std::string_view kProtocolVersions[] = {"2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05"};

class Server {
 public:
  // The tools of `rows` of `tables` (see selectTools).
  Server(std::shared_ptr<const catalog::CatalogTables> tables, std::vector<std::size_t> rows, ServerInfo info,
         CallRunner run);

  // The answer to one line (without its line break), or nothing: for notifications, for answers
  // from the client, and for blank lines. A batch gets one array of its members' answers.
  std::optional<std::string> handle(std::string_view line);

 private:
  // The answer to one message that is not a batch.
  std::optional<std::string> handleMessage(std::string_view line);
  std::string initialize(const std::string& id, const rapidjson::Value* params) const;
  std::string callTool(const std::string& id, const rapidjson::Value* params) const;

  std::shared_ptr<const catalog::CatalogTables> tables_;
  std::vector<std::size_t> rows_;
  std::vector<std::string> names_;  // the tool of each row
  ServerInfo info_;
  CallRunner run_;
  mutable std::optional<std::string> toolsList_;  // made on the first tools/list
};

// Answers every line of `in` on `out`, one line each, flushed, until `in` ends. Fails when reading
// fails or is interrupted, or when `out` fails.
Status serve(InStream& in, OutStream& out, Server& server);

}  // namespace ferno::mcp
