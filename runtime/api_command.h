#pragma once
// `api [-X METHOD] PATH`: one request to any path of the resolved host, for endpoints and parameters
// the module's commands leave out. It runs through the operation commands' pipeline (host and
// credential, body flags, retries, debug trace, dry run, output formats, exit statuses) but is no
// operation: it carries no catalog entry.
#include <memory>

#include "cli/command.h"
#include "runtime/factory.h"

namespace ferno::runtime {

std::unique_ptr<cli::Command> newAPICommand(std::shared_ptr<const Factory> f);

}  // namespace ferno::runtime
