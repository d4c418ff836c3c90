/*
 * Cuts an input stream into lines and answers each as a Model Context Protocol message. serve
 * passes whole lines to Server::handle, which takes batches apart and gives single messages to
 * handleMessage, where the method picks the reply. A tool call goes from its name to a table row,
 * to a command line, to the runner, and back as a result. Between messages the server keeps only
 * the cached tools list, so it accepts the methods in any order.
 */
#include "mcp/server.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "mcp/json_rpc.h"
#include "mcp/tool_schema.h"
#include "support/interrupt.h"
#include "support/json_value.h"
#include "support/json_writer.h"

namespace ferno::mcp {
namespace {

// A line longer than this is refused (and skipped) rather than held in memory.
constexpr std::size_t kMaxLineBytes = std::size_t{64} << 20;

const rapidjson::Value* member(const rapidjson::Value* params, std::string_view key) {
  return params ? findMember(*params, key) : nullptr;
}

}  // namespace

Server::Server(std::shared_ptr<const catalog::CatalogTables> tables, std::vector<std::size_t> rows, ServerInfo info,
               CallRunner run)
    : tables_(std::move(tables)), rows_(std::move(rows)), info_(std::move(info)), run_(std::move(run)) {
  // Reads the members because the parameters have been moved from. names_[i] belongs to rows_[i],
  // and callTool relies on that.
  for (std::size_t row : rows_) names_.push_back(toolName(*tables_, row));
}

std::optional<std::string> Server::handle(std::string_view line) {
  // A carriage return counts as blank, so an empty line that ended in CRLF gets no answer.
  const std::size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return std::nullopt;
  if (line[first] != '[') return handleMessage(line);
  // A batch (protocol versions up to 2025-03-26 have them): each member answered as if alone, the
  // answers in one array, none for notifications. An empty array or bad JSON is answered as one
  // message.
  Result<rapidjson::Document> batch = decodeJSON(line);
  // handleMessage finds the fitting error: kParseError for bad JSON, kInvalidRequest for an empty
  // array.
  if (!batch || !batch->IsArray() || batch->Empty()) return handleMessage(line);
  std::string answers;
  // Members are written back to text and parsed again one by one; KeepIntegers keeps the digits of
  // large ids. A nested array is not an object and gets an error, so batches do not nest.
  for (const rapidjson::Value& member : batch->GetArray()) {
    std::optional<std::string> answer =
        member.IsObject() ? handleMessage(toJSON(member, JsonStyle::Compact, JsonNumbers::KeepIntegers))
                          : errorMessage("null", kInvalidRequest, "Invalid Request");
    if (!answer) continue;
    answers += answers.empty() ? '[' : ',';
    answers += *answer;
  }
  // The bracket comes with the first answer, so a batch of nothing but notifications leaves this
  // empty and gets no line rather than [].
  if (answers.empty()) return std::nullopt;
  return answers + ']';
}

std::optional<std::string> Server::handleMessage(std::string_view line) {
  // m owns the document that m.params points into, so it has to live until the answer is built.
  Message m = readMessage(line);
  switch (m.kind) {
    case Message::Kind::Notification:  // notifications/initialized, cancelled, ...: nothing to do
    case Message::Kind::Response:
      return std::nullopt;
    case Message::Kind::Invalid:
      return errorMessage(m.id, m.errorCode, m.errorCode == kParseError ? "Parse error" : "Invalid Request");
    case Message::Kind::Request:
      break;
  }
  // Array params pass readMessage but are refused here, before the method is looked at, so the
  // handlers below can look members up by name.
  if (m.params && !m.params->IsObject()) return errorMessage(m.id, kInvalidParams, "params must be an object");
  if (m.method == "initialize") return initialize(m.id, m.params);
  if (m.method == "ping") return resultMessage(m.id, "{}");
  if (m.method == "tools/list") {
    // The rows stay as the constructor set them, so the list is built once and reused.
    if (!toolsList_) toolsList_ = toolsListResult(*tables_, rows_);
    return resultMessage(m.id, *toolsList_);
  }
  if (m.method == "tools/call") return callTool(m.id, m.params);
  return errorMessage(m.id, kMethodNotFound, "Method not found: " + m.method);
}

std::string Server::initialize(const std::string& id, const rapidjson::Value* params) const {
  const rapidjson::Value* requested = member(params, "protocolVersion");
  if (!requested || !requested->IsString())
    return errorMessage(id, kInvalidParams, "initialize needs a protocolVersion");
  // The client's version when spoken here, else the newest: the client then decides.
  std::string_view version = kProtocolVersions[0];
  // A request for 2025-03-26 is answered with 2025-03-26; one for a version not in the list gets
  // 2025-11-25.
  if (auto known = std::ranges::find(kProtocolVersions, stringOf(*requested)); known != std::end(kProtocolVersions))
    version = *known;
  JsonWriter w(JsonStyle::Compact);
  w.beginObject().key("protocolVersion").string(version);
  w.key("capabilities").beginObject().key("tools").beginObject().key("listChanged").boolean(false).endObject().endObject();
  w.key("serverInfo").beginObject().key("name").string(info_.Name).key("version").string(info_.Version).endObject();
  w.key("instructions").string(fmt::format(
      "Each tool runs one {} command against the API, with the host and credential the server was started with. "
      "dry_run shows the request without sending it.",
      info_.Name));
  w.endObject();
  return resultMessage(id, w.str());
}

// A malformed request or an unknown tool is answered with a JSON-RPC error. Arguments that make no
// command line, and runs that fail, come back as a result with isError instead.
std::string Server::callTool(const std::string& id, const rapidjson::Value* params) const {
  const rapidjson::Value* name = member(params, "name");
  if (!name || !name->IsString()) return errorMessage(id, kInvalidParams, "tools/call needs a name");
  const rapidjson::Value* arguments = member(params, "arguments");
  if (arguments && !arguments->IsObject() && !arguments->IsNull())
    return errorMessage(id, kInvalidParams, "tools/call arguments must be an object");
  // The position found in names_ is also the position in rows_; if two rows share a name, the
  // first one is called.
  auto tool = std::ranges::find(names_, stringOf(*name));
  if (tool == names_.end()) return errorMessage(id, kInvalidParams, fmt::format("Unknown tool: {}", stringOf(*name)));
  const std::optional<catalog::CatalogCommand> entry = tables_->entry(rows_[static_cast<std::size_t>(tool - names_.begin())]);
  if (!entry) return errorMessage(id, kInvalidParams, fmt::format("Unknown tool: {}", stringOf(*name)));
  Result<CommandLine> line = commandLine(*entry, arguments && arguments->IsObject() ? arguments : nullptr);
  CallOutcome outcome;
  // Status 0 makes callResult leave the status out.
  if (!line) outcome.Failure = CallFailure{"usage", 0, line.error().text()};
  else outcome = run_(*line);
  return resultMessage(id, callResult(outcome));
}

Status serve(InStream& in, OutStream& out, Server& server) {
  std::string pending;
  bool skipping = false;  // inside a line that was too long, up to its end
  char chunk[1 << 16];
  auto send = [&](const std::string& reply) -> Status {
    out << reply << '\n';
    if (!out.flush()) return failf("write answer: {}", std::strerror(errno));
    return {};
  };
  auto answer = [&](std::string_view line) -> Status {
    std::optional<std::string> reply = server.handle(line);
    return reply ? send(*reply) : Status{};
  };
  for (;;) {
    // A stream with a negative descriptor is read directly, without waiting first.
    if (in.descriptor() >= 0)
      if (Status ready = waitForInput(in.descriptor()); !ready) return ready;
    const std::ptrdiff_t got = in.read(chunk, sizeof chunk);
    if (got < 0) return failf("read request: {}", std::strerror(errno));
    if (got == 0) break;
    std::string_view data(chunk, static_cast<std::size_t>(got));
    // Each pass takes one finished line: with "ab" pending, the chunk "c\nd" answers "abc" and
    // leaves "d" for the next read.
    for (std::size_t end; (end = data.find('\n')) != std::string_view::npos; data.remove_prefix(end + 1)) {
      // The newline that ends an oversized line triggers the single error for it. Its text was
      // dropped, hence the null id.
      if (skipping) {
        skipping = false;
        if (Status st = send(errorMessage("null", kParseError, "Parse error: message too long")); !st) return st;
        continue;
      }
      pending.append(data.substr(0, end));
      if (Status st = answer(pending); !st) return st;
      pending.clear();
    }
    if (skipping) continue;
    pending.append(data);
    // Only an unfinished line is measured, after the chunk is added, so pending can reach 67108864
    // bytes plus one chunk of 65536.
    if (pending.size() > kMaxLineBytes) {
      pending.clear();
      skipping = true;
    }
  }
  // The last line may lack its newline and is still answered.
  if (!skipping && !pending.empty()) return answer(pending);
  return {};
}

}  // namespace ferno::mcp
