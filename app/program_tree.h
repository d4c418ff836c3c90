#pragma once
// The program's command tree as the program builds it (its compiled-in manifest and its modules),
// for the build-time tools and benchmarks that must see exactly the commands users get; every
// command made.
#include <memory>

#include "cli/command.h"
#include "support/error.h"

namespace ferno::app {

Result<std::unique_ptr<cli::Command>> buildProgramTree();

}  // namespace ferno::app
