// The agent host registry document, and choosing hosts from it by id and alias.
#include <string>
#include <vector>

#include "mivo/host_registry.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto hosts = mivo::parseHostSpec(ferno::fuzz::asText(data, size));
  if (!hosts) return 0;
  std::vector<std::string> names{"unknown"};
  for (const auto& host : *hosts) {
    names.push_back(host.ID);
    names.insert(names.end(), host.Aliases.begin(), host.Aliases.end());
  }
  (void)mivo::ResolveHosts("list", names, *hosts);
  return 0;
}
