#include "support/shared_library.h"

#include <dlfcn.h>

namespace ferno {

Result<void*> openSharedLibrary(const char* soname, std::string_view what) {
  // Lazy binding resolves a function of the library's own dependencies only when it is first
  // called; local binding keeps them out of the program's symbol lookups.
  void* handle = ::dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
  if (!handle) {
    const char* reason = ::dlerror();
    return failf("load {}: {}", what, reason ? reason : soname);
  }
  return handle;
}

void* lookupSymbol(void* handle, const char* name) { return ::dlsym(handle, name); }

}  // namespace ferno
