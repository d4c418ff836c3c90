#pragma once
// A tool call as its command line: the arguments become the operation command's words and flags
// (and the body its standard input, as `--file -` reads it), and what the command printed becomes
// the call's result.
#include <optional>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "catalog/catalog.h"
#include "support/error.h"

namespace ferno::mcp {

struct CommandLine {
  std::vector<std::string> Args;  // after the program name: the command path, then its flags
  std::string Stdin;              // the body, when the call has one
};

// The command line of a call of `entry`'s tool with `arguments` (a JSON object, or nullptr for
// none). Every flag is one word, "--name=value", so no value can be taken for a flag or a command.
// Fails for an argument the tool does not have or a value of the wrong JSON type; a null value
// counts as left out.
Result<CommandLine> commandLine(const catalog::CatalogCommand& entry, const rapidjson::Value* arguments);

// How a call failed: the kind (the command line's error codes "general", "api_error",
// "not_authenticated", or "usage" for arguments that make no command line), the HTTP status of an
// error answer (0 when there was none) and the message the command line prints.
struct CallFailure {
  std::string Kind;
  int Status = 0;
  std::string Message;
};

// What a call's command printed on standard output, or how it failed.
struct CallOutcome {
  std::string Out;
  std::optional<CallFailure> Failure;
};

// The result of tools/call as compact JSON: the output as text content, and, when it is one JSON
// document, as structuredContent too (an object as it is, any other value as {"result": value}). An
// output that is not UTF-8 is described instead of shown. A failure is a result with isError, its
// message as text and {"error": {"kind", "status" (when there is one), "message"}} as
// structuredContent.
std::string callResult(const CallOutcome& outcome);

}  // namespace ferno::mcp
