#include "mivo/scope_root.h"

#include "mivo/host_registry.h"
#include "support/env.h"
#include "support/quote.h"

namespace mivo {

ferno::Result<std::string> scopeRoot(const Scope& scope, const std::string& home, const std::string& cwd) {
  auto [h, c] = defaults(home, cwd);
  if (scope != kScopeUser) {
    if (!c.starts_with('/')) return ferno::fail("project scope needs the working folder, which could not be found");
    return c;
  }
  if (h.starts_with('/')) return h;
  constexpr const char* kResolve = "set HOME to an absolute path or use --scope project";
  if (!home.empty())
    return ferno::failf("user scope needs an absolute home folder, and {} is a relative path; {}", ferno::quote(home),
                        kResolve);
  const auto value = ferno::envLookup("HOME");
  if (!value) return ferno::failf("user scope needs an absolute home folder, and HOME is not set; {}", kResolve);
  if (value->empty()) return ferno::failf("user scope needs an absolute home folder, and HOME is empty; {}", kResolve);
  return ferno::failf("user scope needs an absolute home folder, and HOME is {}, a relative path; {}",
                      ferno::quote(*value), kResolve);
}

}  // namespace mivo
