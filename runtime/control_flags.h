#pragma once
// The framework's own flags on an operation command: body input (--file/-f, --set, --set-json, --set-str),
// paging (--all, --max-pages), waiting (--wait) and --dry-run. A control flag gives way to a
// parameter flag of the same name by taking the "ferno-" prefix (and a counter if that is taken too).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "model/spec.h"

namespace ferno::runtime {

// The builder and the invocation speak the operation model's vocabulary.
using namespace ferno::model;

// The variables the control flags are bound to.
struct ControlValues {
  std::string BodyFile;
  std::vector<std::string> Sets;
  std::vector<std::string> SetStrs;
  std::vector<std::string> SetJSONs;
  bool All = false;
  int MaxPages = 100;
  bool Wait = false;
  bool DryRun = false;
};

// The actual names of the control flags of one command; empty for a flag the command does not have.
struct ControlFlagNames {
  std::string File;
  std::string Set;
  std::string SetStr;
  std::string SetJSON;
  std::string All;
  std::string MaxPages;
  std::string Wait;
  std::string DryRun;
};

// `base` when the command has no flag of that name yet, else "ferno-<base>", else
// "ferno-<base>-2", "-3", and so on.
std::string controlFlagName(const cli::Command& cmd, std::string_view base);
// The same rule over the names `taken` reports as in use, for callers that know a command's
// parameter flags without the command (tools made from catalog entries).
std::string controlFlagName(const std::function<bool(std::string_view)>& taken, std::string_view base);

// Whether the operation gets --wait: its method is exactly POST, PUT, DELETE or PATCH.
bool methodSupportsWait(std::string_view method);

// Defines the control flags that apply to `spec`, after its parameter flags, bound to `values`
// (which must outlive the command).
ControlFlagNames addControlFlags(cli::Command& cmd, const CommandSpec& spec, ControlValues& values);

}  // namespace ferno::runtime
