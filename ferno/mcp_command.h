#pragma once
// `mcp-server`: the program as a Model Context Protocol server on standard input and output, one tool
// per operation of the catalog. Each call runs the operation's command line in-process, through the
// same tree the program builds, with streams of its own.
#include <memory>

#include "cli/command.h"
#include "runtime/factory.h"

namespace ferno {

std::unique_ptr<cli::Command> newMcpServerCommand(std::shared_ptr<const runtime::Factory> f);

}  // namespace ferno
