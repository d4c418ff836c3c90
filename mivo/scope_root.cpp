/*
 * Works out the folder a scope's targets must lie in and provides the means to test a target
 * against it. The root and the target's parents go through the same resolving step, so liesBelow
 * can compare the two as plain text. That comparison needs both paths in resolved form.
 */
#include "mivo/scope_root.h"

#include <filesystem>
#include <system_error>

#include "mivo/host_registry.h"
#include "support/env.h"
#include "support/os_error.h"
#include "support/quote.h"

namespace mivo {

namespace {

// weakly_canonical follows links in the part of the path that exists and only tidies the rest, so
// a folder not created yet is no error.
ferno::Result<std::string> resolved(const std::string& path) {
  std::error_code ec;
  auto real = std::filesystem::weakly_canonical(path, ec);
  if (ec) return ferno::fail(ferno::osError("resolve", path, ec.value()));
  return real.string();
}

}  // namespace

ferno::Result<std::string> scopeRoot(const Scope& scope, const std::string& home, const std::string& cwd) {
  auto [h, c] = defaults(home, cwd);
  if (scope != kScopeUser) {
    if (!c.starts_with('/')) return ferno::fail("project scope needs the working folder, which could not be found");
    return resolved(c);
  }
  if (h.starts_with('/')) return resolved(h);
  constexpr const char* kResolve = "set HOME to an absolute path or use --scope project";
  if (!home.empty())
    return ferno::failf("user scope needs an absolute home folder, and {} is a relative path; {}", ferno::quote(home),
                        kResolve);
  // HOME is read here only to word the error: unset, empty and relative each get their own
  // message.
  const auto value = ferno::envLookup("HOME");
  if (!value) return ferno::failf("user scope needs an absolute home folder, and HOME is not set; {}", kResolve);
  if (value->empty()) return ferno::failf("user scope needs an absolute home folder, and HOME is empty; {}", kResolve);
  return ferno::failf("user scope needs an absolute home folder, and HOME is {}, a relative path; {}",
                      ferno::quote(*value), kResolve);
}

ferno::Result<std::string> resolveParents(const std::string& target) {
  const std::filesystem::path path(target);
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(path, ec);
  if (ec) return ferno::fail(ferno::osError("resolve", target, ec.value()));
  auto parent = resolved(absolute.parent_path().string());
  if (!parent) return parent;
  return (std::filesystem::path(*parent) / path.filename()).string();
}

bool liesBelow(const std::string& path, const std::string& root) {
  if (root == "/") return path.size() > 1 && path.starts_with('/');
  // The "/" test keeps "/home/al" from holding "/home/alice"; the size test leaves out the root
  // itself, with or without a trailing slash.
  return path.size() > root.size() + 1 && path.starts_with(root) && path[root.size()] == '/';
}

}  // namespace mivo
