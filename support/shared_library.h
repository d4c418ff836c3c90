#pragma once
// Shared libraries opened at run time, for dependencies that only a few commands need: each one
// linked at start-up costs every invocation its loading time.
#include <mutex>
#include <string>
#include <string_view>

#include "support/error.h"

namespace ferno {

// Opens the library (lazy binding, symbols kept local; never closed). Fails with
// "load <what>: <reason>".
Result<void*> openSharedLibrary(const char* soname, std::string_view what);

// The address of `name` in the library, or nullptr.
void* lookupSymbol(void* handle, const char* name);

// Sets `entry` to the library's function `name`; when it is missing, records the first missing name
// in `missing` and returns false.
template <class F>
bool bindSymbol(void* handle, const char* name, F& entry, std::string& missing) {
  entry = reinterpret_cast<F>(lookupSymbol(handle, name));
  if (!entry && missing.empty()) missing = name;
  return entry != nullptr;
}

// The library `load` binds, loaded on the first call and kept for the life of the process (one
// instantiation per library type); a failure is kept too.
template <class Library>
Result<const Library*> loadOnce(Result<Library> (*load)()) {
  static std::once_flag once;
  static Result<Library> loaded = fail("not loaded");
  std::call_once(once, [&] { loaded = load(); });
  if (!loaded) return fail(loaded.error());
  return &*loaded;
}

}  // namespace ferno
