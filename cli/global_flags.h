#pragma once
// The root's global flags as one typed record. They are defined on the root by addGlobalFlags and
// read from any command with globalFlags(); nothing else names them, so a flag cannot be read under
// a misspelt name or as the wrong kind.
#include <string>
#include <string_view>
#include <vector>

namespace ferno::cli {

class Command;
class Flag;

struct GlobalFlags {
  std::string hostname;  // --hostname: the server to talk to, overriding the environment
  std::string output;    // -o, --output: table, json, yaml or raw ("table" once the flags exist)
  bool insecure = false;  // --insecure (hidden): skip TLS certificate checks for this invocation
  bool debug = false;     // --debug (hidden): HTTP request and response details on standard error
  std::string jq;         // -q, --jq: a jq program that JSON results are printed through
};

// Defines the global flags as persistent flags of `root`, bound to its record. `hostEnv` is the
// environment variable that --hostname overrides, named in its help; `outputFormats` complete -o.
void addGlobalFlags(Command& root, std::string_view hostEnv, std::vector<std::string> outputFormats = {});

// The record of `cmd`'s root. Under a root without the global flags every field is empty or false.
const GlobalFlags& globalFlags(const Command& cmd);

// The root's --hostname flag (to attach a completion), or nullptr under a root without it.
Flag* hostnameFlag(Command& root);

}  // namespace ferno::cli
