#include "cli/global_flags.h"

#include <fmt/format.h>

#include "cli/command.h"
#include "cli/command_extras.h"

namespace ferno::cli {

namespace {
// Shared by the definition and by hostnameFlag's lookup, which must agree on the name.
constexpr std::string_view kHostnameFlag = "hostname";
}  // namespace

void addGlobalFlags(Command& root, std::string_view hostEnv, std::vector<std::string> outputFormats) {
  GlobalFlags& values = root.extras().globalFlags;
  FlagSet& flags = root.persistentFlags();
  flags.bind<std::string>(values.hostname, std::string(kHostnameFlag), "",
                          fmt::format("Server hostname (overrides ${})", hostEnv));
  flags.bind<std::string>(values.output, {"output", 'o'}, "table", "Output format: table|json|yaml|raw")
      .setCompletionValues(std::move(outputFormats));
  flags.bind<bool>(values.insecure, "insecure", false, "Skip TLS certificate verification for this invocation")
      .markHidden();
  flags.bind<bool>(values.debug, "debug", false, "Print HTTP request/response details to stderr").markHidden();
  flags.bind<std::string>(values.jq, {"jq", 'q'}, "", "Filter JSON output using a jq expression");
}

const GlobalFlags& globalFlags(const Command& cmd) { return cmd.root().extrasOrEmpty().globalFlags; }

// Goes through root() again, so passing a subcommand finds the same flag.
Flag* hostnameFlag(Command& root) { return root.root().persistentFlags().lookup(kHostnameFlag); }

}  // namespace ferno::cli
