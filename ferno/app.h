#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "config/manifest.h"
#include "runtime/factory.h"
#include "support/error.h"
#include "support/out_stream.h"

namespace ferno {

using runtime::Factory;

using runtime::MountFunc;

// The root command: banner, version, global flags, groups "auth" and "modules", and the built-in
// children, each taking what it needs from `f`. Makes `f`'s manifest the active one, sets the
// root's streams to `f`'s and its context's clock to `f`'s.
std::unique_ptr<cli::Command> NewApp(std::shared_ptr<const Factory> f);

// Adds the hidden `__ferno` meta command to `root`: version, verify and shell completion.
cli::Command& addMetaCommand(cli::Command& root, std::shared_ptr<const Factory> f);

// Runs the command tree and turns its outcome into an exit status; errors in `f`'s colours.
int Execute(cli::Command& root, const Factory* f = nullptr);

// The whole program over `f`: build the root, mount the modules, execute.
int run(std::shared_ptr<const Factory> f, const MountFunc& mount, std::vector<std::string> args);

// The same from a manifest's bytes and the real parts (runtime::newFactory) with the given streams;
// non-empty version strings replace the factory's.
int run(std::string_view manifestBytes, const MountFunc& mount, const std::string& version,
        const std::string& commit, const std::string& date, std::vector<std::string> args, OutStream& out,
        OutStream& err);

// run(f, ...) for the program's entry point: ends the process with the exit status once the streams
// are flushed, without taking the command tree down.
[[noreturn]] void runAndExit(std::shared_ptr<const Factory> f, const MountFunc& mount, std::vector<std::string> args);

}  // namespace ferno
