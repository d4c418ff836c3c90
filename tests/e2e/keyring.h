// The test's view of the OS keyring: vorn's items read and written with secret-tool, a client of the
// Secret Service of its own, so that a test sees what vorn left there and not what vorn says.
#pragma once

#include <optional>
#include <string>

#include "tests/testkit/run_command.h"

namespace ferno::e2e {

// vorn's item for one secret of a host: the schema is the program's name, the attributes the host
// and the secret's key in the hosts file. (env finds secret-tool on the PATH.)
inline std::optional<std::string> keyringSecret(const std::string& host, const std::string& key) {
  auto result = testkit::runCommand("/usr/bin/env", {"secret-tool", "lookup", "xdg:schema", "vorn", "host", host, "key", key});
  if (result.exitCode != 0) return std::nullopt;
  return result.out;
}

inline bool storeKeyringSecret(const std::string& host, const std::string& key, const std::string& secret) {
  testkit::RunOptions options;
  options.stdinText = secret;
  auto result = testkit::runCommand(
      "/usr/bin/env", {"secret-tool", "store", "--label=vorn test", "xdg:schema", "vorn", "host", host, "key", key}, options);
  return result.exitCode == 0;
}

}  // namespace ferno::e2e
