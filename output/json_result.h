#pragma once
// How a command prints a JSON result: as the command wrote it, or through the program of the root's
// --jq flag. Every command that prints JSON (operation answers and dry runs, the catalog commands,
// search, verify, auth status) prints it through here, and errors never do.
#include <functional>
#include <string_view>

#include "cli/command.h"
#include "support/error.h"
#include "support/out_stream.h"

namespace ferno::output {

// Whether --jq was given to this invocation: commands whose JSON is optional (--json) print it then.
bool jqRequested(const cli::Command& cmd);

// Checks --jq before the command does anything: with -o other than json it is a usage error
// ("--jq cannot be used with -o yaml"), and its program must compile (jq's messages). Nothing to
// check without --jq. The root runs it before every command.
Status checkJqFlag(const cli::Command& cmd);

// Prints the JSON document `json` on cmd.out(): unchanged without --jq; with it, each result of the
// program on its own line (see JqProgram), indented when the output is a terminal and compact
// otherwise.
Status printJSONResult(const cli::Command& cmd, std::string_view json);
// The same for a document that `write` produces on a stream (written straight to cmd.out() without
// --jq).
Status printJSONResult(const cli::Command& cmd, const std::function<Status(OutStream&)>& write);

// An API answer through --jq: the program sees the document that -o json prints (members in key
// order, numbers as 64-bit floats). An empty answer prints nothing; an answer that is not JSON fails
// with "--jq needs a JSON answer, but the answer is <media type>".
Status printJSONAnswer(const cli::Command& cmd, std::string_view body, std::string_view mediaType);

}  // namespace ferno::output
