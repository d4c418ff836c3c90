#include "ferno/man_sections.h"

#include <fmt/format.h>

#include "runtime/credentials.h"

namespace ferno {

std::vector<cli::ManSection> programManSections(const config::Manifest& manifest) {
  const config::CLIInfo& cli = manifest.CLI;
  const std::string hostsFile = fmt::format("~/.config/{}/hosts.yml", cli.ConfigDir);
  return {
      {"Exit status",
       {
           {"0", "Success."},
           {"1", "General error: bad flags or arguments, an unknown command, a failed request that did not reach "
                 "the API, or any other failure."},
           {"3", "The API answered with an error status."},
           {"4", "Not authenticated: no credential is stored for the host."},
       }},
      {"Environment",
       {
           {cli.HostEnv, "The API host to talk to when --hostname is not given."},
           {runtime::tokenEnv(cli),
            fmt::format("When set and not empty, a bearer token sent on every request to the host in place of its "
                        "stored credential (never refreshed), for CI jobs and scripts; with it, --hostname or {0} "
                        "is enough, no login needed. {1} auth status shows it, {1} auth token prints it.",
                        cli.HostEnv, cli.Name)},
           {cli.ConfigDirEnv, fmt::format("The folder holding hosts.yml. Without it: $XDG_CONFIG_HOME/{0}, or "
                                          "$HOME/.config/{0} when XDG_CONFIG_HOME is not set.",
                                          cli.ConfigDir)},
       }},
      {"Files",
       {
           {hostsFile, fmt::format("The stored hosts and their credentials (permissions 600), written by {0} auth "
                                   "login and updated by {0} auth logout. The folder is chosen as described "
                                   "under ENVIRONMENT.",
                                   cli.Name)},
       }},
  };
}

}  // namespace ferno
