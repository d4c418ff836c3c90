/*
 * Keeps one shared pointer behind a reader-writer lock: Bind replaces it exclusively, while Active
 * copies it under a shared lock, so readers do not block one another.
 */
#include "config/active_manifest.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <utility>

namespace ferno::config {
namespace {

std::shared_mutex& activeLock() {
  // Built on first use, so it is ready even during static initialization.
  static std::shared_mutex lock;
  return lock;
}

std::shared_ptr<Manifest>& activeSlot() {
  static std::shared_ptr<Manifest> active;
  return active;
}

[[noreturn]] void stopUnbound() {
  std::fputs("config: Active() called before Bind()\n", stderr);
  std::fflush(stderr);
  std::abort();
}

}  // namespace

void Bind(std::shared_ptr<Manifest> manifest) {
  std::unique_lock guard(activeLock());
  activeSlot() = std::move(manifest);
}

std::shared_ptr<Manifest> Active() {
  std::shared_ptr<Manifest> current;
  {
    std::shared_lock guard(activeLock());
    current = activeSlot();
  }
  // The lock is released before stopping so that nothing is left held.
  if (!current) stopUnbound();
  // The caller's copy keeps this manifest alive even if another is bound meanwhile.
  return current;
}

}  // namespace ferno::config
