#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/command.h"
#include "runtime/factory.h"
#include "support/error.h"

namespace ferno {

using runtime::Factory;

using runtime::MountFunc;

// The root command: banner, version, global flags, groups "auth" and "modules", and the built-in
// children, each taking what it needs from `f`. Makes `f`'s manifest the active one, sets the
// root's streams to `f`'s and its context's clock to `f`'s.
std::unique_ptr<cli::Command> NewApp(std::shared_ptr<const Factory> f);

// The whole program over `f`: build the root, mount f's modules (Factory::Mount), execute.
int run(std::shared_ptr<const Factory> f, std::vector<std::string> args);

// run(f, args) for the program's entry point: ends the process with the exit status once the
// streams are flushed, without taking the command tree down.
[[noreturn]] void runAndExit(std::shared_ptr<const Factory> f, std::vector<std::string> args);

}  // namespace ferno
