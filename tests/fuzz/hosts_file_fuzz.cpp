// The hosts file as read from disk. What parses must survive a save and a second read.
#include <cstdlib>
#include <map>
#include <string>

#include "config/hosts_format.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ferno;
  auto parsed = config::parseHosts(fuzz::asText(data, size));
  if (!parsed) return 0;
  std::map<std::string, config::HostEntry> entries;
  for (auto& [host, entry] : *parsed) entries[host] = entry;
  auto again = config::parseHosts(config::serializeHosts(entries));
  if (!again) std::abort();
  std::map<std::string, config::HostEntry> reread;
  for (auto& [host, entry] : *again) reread[host] = entry;
  if (reread.size() != entries.size()) std::abort();
  return 0;
}
