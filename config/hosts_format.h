#pragma once
// The text form of the hosts file, apart from its location and disk access.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/hosts.h"
#include "support/error.h"

namespace ferno::config {

// Keys sorted by bytes, entry fields in declaration order, only non-empty ones, nested mappings
// indented by four spaces; "{}\n" when there are no hosts.
std::string serializeHosts(const std::map<std::string, HostEntry>& entries);

// The document's host keys (as written) and entries, in document order. An empty document has
// none. The error is the parser's, without the path prefix.
Result<std::vector<std::pair<std::string, HostEntry>>> parseHosts(std::string_view text);

}  // namespace ferno::config
