#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "config/manifest.h"
#include "support/error.h"
#include "support/out_stream.h"

namespace ferno {

// Hangs a build's modules under the root.
using MountFunc = std::function<Status(cli::Command& root)>;

// The root command: banner, version, global flags, groups "auth" and "modules", and the built-in
// children. Makes `manifest` the active one.
std::unique_ptr<cli::Command> NewApp(const std::shared_ptr<config::Manifest>& manifest);

// The hidden `__ferno` meta command: version, verify and shell completion.
std::unique_ptr<cli::Command> metaCmd(const std::shared_ptr<const config::Manifest>& manifest);

// Runs the command tree and turns its outcome into an exit status.
int Execute(cli::Command& root);

// The whole program: load the manifest, build the root, mount the modules, execute.
int run(std::string_view manifestBytes, const MountFunc& mount, const std::string& version,
        const std::string& commit, const std::string& date, std::vector<std::string> args, OutStream& out,
        OutStream& err);

// The same for the program's entry point, with the manifest already loaded: ends the process with the
// exit status once the streams are flushed, without taking the command tree down.
[[noreturn]] void runAndExit(const std::shared_ptr<config::Manifest>& manifest, const MountFunc& mount, const std::string& version,
                             const std::string& commit, const std::string& date, std::vector<std::string> args,
                             OutStream& out, OutStream& err);

}  // namespace ferno
