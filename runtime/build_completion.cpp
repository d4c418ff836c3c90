// Shell completion of the root's --hostname flag: the host names stored in the hosts file.
#include "cli/global_flags.h"
#include "config/hosts.h"
#include "runtime/builder.h"

namespace ferno::runtime {

std::vector<std::string> storedHostNames() {
  auto hosts = config::LoadHosts();
  if (!hosts) return {};  // nothing to offer while no readable hosts file exists
  return hosts->Names();
}

void addHostnameCompletion(cli::Command& root) {
  cli::Flag* flag = cli::hostnameFlag(root);
  if (flag == nullptr || flag->completion()) return;
  flag->setCompletion([](cli::Command&, const std::vector<std::string>&, std::string_view) { return storedHostNames(); });
}

}  // namespace ferno::runtime
