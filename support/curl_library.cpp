#include "support/curl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace ferno {
namespace {

// The run-time name of the library the headers belong to (Debian's libcurl4 package).
constexpr const char* kLibraryName = "libcurl.so.4";

template <class F>
bool bind(void* handle, const char* name, F& entry, std::string& missing) {
  entry = reinterpret_cast<F>(::dlsym(handle, name));
  if (!entry && missing.empty()) missing = name;
  return entry != nullptr;
}

Result<CurlLibrary> load() {
  // Lazy binding resolves a function of libcurl's thirty-odd dependencies only when it is first
  // called (as the curl program itself does); binding everything up front costs more than the whole
  // exchange. Local binding keeps them out of the program's own symbol lookups. Never closed.
  void* handle = ::dlopen(kLibraryName, RTLD_LAZY | RTLD_LOCAL);
  if (!handle) {
    const char* reason = ::dlerror();
    return failf("load libcurl: {}", reason ? reason : kLibraryName);
  }
  CurlLibrary lib;
  std::string missing;
  bind(handle, "curl_global_init", lib.global_init, missing);
  bind(handle, "curl_easy_init", lib.easy_init, missing);
  bind(handle, "curl_easy_cleanup", lib.easy_cleanup, missing);
  bind(handle, "curl_easy_setopt", lib.easy_setopt, missing);
  bind(handle, "curl_easy_getinfo", lib.easy_getinfo, missing);
  bind(handle, "curl_easy_perform", lib.easy_perform, missing);
  bind(handle, "curl_easy_strerror", lib.easy_strerror, missing);
  bind(handle, "curl_slist_append", lib.slist_append, missing);
  bind(handle, "curl_slist_free_all", lib.slist_free_all, missing);
  bind(handle, "curl_url", lib.url, missing);
  bind(handle, "curl_url_cleanup", lib.url_cleanup, missing);
  bind(handle, "curl_url_get", lib.url_get, missing);
  bind(handle, "curl_url_set", lib.url_set, missing);
  bind(handle, "curl_url_strerror", lib.url_strerror, missing);
  bind(handle, "curl_free", lib.free, missing);
  if (!missing.empty()) return failf("load libcurl: {} has no {}", kLibraryName, missing);
  return lib;
}

}  // namespace

Result<const CurlLibrary*> curlLibrary() {
  static std::once_flag once;
  static Result<CurlLibrary> loaded = fail("load libcurl: not loaded");
  std::call_once(once, [] { loaded = load(); });
  if (!loaded) return fail(loaded.error());
  return &*loaded;
}

}  // namespace ferno
