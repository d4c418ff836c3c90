#pragma once
// The operation command builder: turns a module's CommandSpec records into group commands with one
// operation command per spec, each with its parameter flags, control flags and run step.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "http/client_options.h"
#include "support/context.h"
#include "model/operation_source.h"
#include "model/spec.h"
#include "runtime/control_flags.h"
#include "runtime/factory.h"
#include "runtime/host_resolution.h"
#include "runtime/operation.h"
#include "support/error.h"
#include "support/in_stream.h"
#include "support/out_stream.h"

namespace ferno::runtime {

// The builder and the invocation speak the operation model's vocabulary.
using namespace ferno::model;

// The command group every module command is listed under in the root's help ("Modules:").
inline constexpr std::string_view kModulesGroupID = "modules";

// What the run step calls on its way to the API, and where completion finds the stored hosts.
// operationRunHooks(f) takes them from a factory; tests replace single members.
struct OperationRunHooks {
  // Host resolution and stored credentials; `tolerateMissing` is true for public operations,
  // `allowRefresh` false for dry runs.
  std::function<Result<HostClientOptions>(cli::Command& cmd, std::string_view defaultHostname, bool allowRefresh,
                                    bool tolerateMissing)>
      loadHostOptions;
  std::function<Result<std::string>(std::string_view path, InStream& in)> readBody;
  std::function<Result<InvokeResult>(const Context& ctx, const OperationInputs& inputs,
                                     const OperationOptions& options)>
      invoke;
  std::function<Status(OutStream& out, const std::shared_ptr<const DryRunRequest>& request)> writeDryRun;
  std::function<Status(std::string_view body, std::string_view format, OutStream& out, const OutputHints& hints)>
      formatOutput;
  std::function<Result<config::Hosts>()> loadHosts;
  // Whether a descriptor is a terminal: decides the status line of --all and --wait.
  std::function<bool(int fd)> isTerminal;
};

// The program's layers with the hosts store, manifest and transport of `f` (kept alive).
OperationRunHooks operationRunHooks(std::shared_ptr<const Factory> f);
// The same over the real parts (newFactory) for the active manifest, made at each call.
const OperationRunHooks& defaultOperationRunHooks();

// Mounts a module under `root`: its group commands (group "modules") with their operation commands,
// then its shortcut commands. Fails without touching the root when a group command's name is taken
// by another group of the module or by a command of the root:
//   flat mount command "certs" conflicts with another generated command
//   flat mount command "auth" conflicts with existing root command
// The commands keep `specs` alive.
Status BuildFlat(cli::Command& root, std::shared_ptr<const OperationSource> specs,
                 const OperationRunHooks& hooks = defaultOperationRunHooks());

// The group commands of a module, in order of first appearance, not yet attached anywhere. Each
// makes its operation commands, in spec order, when the tree asks for them (cli::ChildSource), so a
// run builds only the operation it names.
Result<std::vector<std::unique_ptr<cli::Command>>> buildGroups(std::shared_ptr<const OperationSource> specs, const OperationRunHooks& hooks = defaultOperationRunHooks());

// One operation command with its flags and run step. Fails only when the spec defines a flag name
// twice (its parameter flags collide with each other or with their secret siblings).
Result<std::unique_ptr<cli::Command>> buildCmd(const CommandSpec& spec);
Result<std::unique_ptr<cli::Command>> buildCmd(const CommandSpec& spec, const OperationRunHooks& hooks);
// For a spec derived at run time (a shortcut's): the command keeps `specStorage`, which the spec's
// views point into, alive as long as it lives.
Result<std::unique_ptr<cli::Command>> buildCmd(const CommandSpec& spec, const OperationRunHooks& hooks,
                                               std::shared_ptr<const void> specStorage);

// The same command for a module's tree, where one bad spec must not stop the others: a spec that
// cannot be built gives a command of its name whose every run fails with the reason.
std::unique_ptr<cli::Command> buildMountedCmd(const CommandSpec& spec, const OperationRunHooks& hooks,
                                              std::shared_ptr<const void> specStorage = nullptr);

// Defines the parameter's flag (and its secret siblings) and marks it required or deprecated. The
// flag keeps its value; its kind follows from the parameter (a path parameter's flag is text).
void bindParamFlag(cli::Command& cmd, bool hasBody, const ParamSpec& param);

// Each parameter's flag value, read once, under the parameter's Name (parameters without a flag on
// `cmd` are left out).
OperationValueMap readParamValues(const cli::Command& cmd, std::span<const ParamSpec> params);

// The parameter counts as supplied: its flag was given, it has a default, or (secret parameters)
// one of its -env, -file or -stdin siblings was given.
bool flagChangedOrDefault(const cli::Command& cmd, const ParamSpec& param);

// Name and Flag of every parameter for which flagChangedOrDefault holds.
std::set<std::string, std::less<>> operationChangedFlags(const cli::Command& cmd, std::span<const ParamSpec> params);

// The host names of the hosts store, for completing --hostname; empty when it cannot be read.
std::vector<std::string> storedHostNames(const std::function<Result<config::Hosts>()>& loadHosts);
// Offers storedHostNames() as the values of the root's persistent --hostname flag (unless the flag
// already has a completion of its own). BuildFlat calls it.
void addHostnameCompletion(cli::Command& root, std::function<Result<config::Hosts>()> loadHosts);

}  // namespace ferno::runtime
