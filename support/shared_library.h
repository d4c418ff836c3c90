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

// Sets each entry to the library's function of that name; the first name the library lacks is kept.
class SymbolBinder {
 public:
  explicit SymbolBinder(void* handle) : handle_(handle) {}

  template <class F>
  void operator()(const char* name, F& entry) {
    entry = reinterpret_cast<F>(lookupSymbol(handle_, name));
    if (!entry && missing_.empty()) missing_ = name;
  }

  // The first function not found, or "" when all were.
  const std::string& missing() const { return missing_; }

 private:
  void* handle_;
  std::string missing_{};
};

// The body of a library's struct, from one list of its functions: LIST(F) calls F(member, function)
// for each, and each becomes a member typed as the library's own function, bound by that function's
// name. One list, so a member and the name it is bound by cannot drift apart.
#define VORN_LIBRARY_FUNCTIONS(LIST)   \
  LIST(VORN_LIBRARY_FUNCTION_MEMBER)   \
  void bindAll(::ferno::SymbolBinder& bind) { LIST(VORN_LIBRARY_FUNCTION_BIND) }
#define VORN_LIBRARY_FUNCTION_MEMBER(member, function) decltype(&::function) member = nullptr;
#define VORN_LIBRARY_FUNCTION_BIND(member, function) bind(#function, member);

// Opens `soname` and binds the functions of a new Library (a struct made with
// VORN_LIBRARY_FUNCTIONS). Fails with "load <what>: <reason>", naming the first missing function as
// "<soname> has no <name>".
template <class Library>
Result<Library> loadLibrary(const char* soname, std::string_view what) {
  auto handle = openSharedLibrary(soname, what);
  if (!handle) return fail(handle.error());
  SymbolBinder binder(*handle);
  Library lib;
  lib.bindAll(binder);
  if (!binder.missing().empty()) return failf("load {}: {} has no {}", what, soname, binder.missing());
  return lib;
}

// loadLibrary on the first call, the result kept for the life of the process (one instantiation per
// library type); a failure is kept too.
template <class Library>
Result<const Library*> loadOnce(const char* soname, std::string_view what) {
  static std::once_flag once;
  static Result<Library> loaded = fail("not loaded");
  std::call_once(once, [&] { loaded = loadLibrary<Library>(soname, what); });
  if (!loaded) return fail(loaded.error());
  return &*loaded;
}

}  // namespace ferno
