// Shell completion of the root's --hostname flag: the host names stored in the hosts file.
#include "runtime/build_completion.h"

#include "cli/global_flags.h"
#include "config/hosts.h"
#include "http/redact.h"

namespace ferno::runtime {
namespace {

std::vector<std::string> storedHostNames(const std::function<Result<config::Hosts>()>& loadHosts) {
  auto hosts = loadHosts();
  if (!hosts) return {};  // nothing to offer while no readable hosts file exists
  std::vector<std::string> names;
  // A name with a password in it is not offered: completing it would put the password on the
  // command line and into the shell's history, and a masked name would not reach the host.
  for (auto& name : hosts->Names())
    if (http::redactHost(name) == name) names.push_back(std::move(name));
  return names;
}

}  // namespace

void addHostnameCompletion(cli::Command& root, std::function<Result<config::Hosts>()> loadHosts) {
  cli::Flag* flag = cli::hostnameFlag(root);
  if (flag == nullptr || flag->completion()) return;
  flag->setCompletion([loadHosts = std::move(loadHosts)](cli::Command&, const std::vector<std::string>&,
                                                         std::string_view) { return storedHostNames(loadHosts); });
}

}  // namespace ferno::runtime
