#pragma once
// `mcp-server`: the program as a Model Context Protocol server on standard input and output, one tool
// per operation of the catalog. Each call runs the operation's command line in-process, through the
// same tree the program builds, with streams of its own.
#include <memory>
#include <string>
#include <vector>

#include "cli/command.h"
#include "mcp/tool_call.h"
#include "runtime/factory.h"

namespace ferno {

std::unique_ptr<cli::Command> newMcpServerCommand(std::shared_ptr<const runtime::Factory> f);

// Runs `args` (after the program name) as the program would over `f`, with `stdinText` as its
// input, no terminal, and `ctx` as the root's context; reports what it printed or how it failed,
// and passes what it wrote on its error stream on to f's.
mcp::CallOutcome runCaptured(const runtime::Factory& f, const Context& ctx, std::vector<std::string> args,
                             std::string stdinText);

}  // namespace ferno
