#include "support/curl_library.h"

#include "support/shared_library.h"

namespace ferno {
namespace {

// The run-time name of the library the headers belong to (Debian's libcurl4 package).
constexpr const char* kLibraryName = "libcurl.so.4";

Result<CurlLibrary> load() {
  // Lazy binding matters here: libcurl has thirty-odd dependencies, and binding all of them up
  // front costs more than the whole exchange (the curl program itself binds lazily).
  auto opened = openSharedLibrary(kLibraryName, "libcurl");
  if (!opened) return fail(opened.error());
  void* handle = *opened;
  CurlLibrary lib;
  std::string missing;
  bindSymbol(handle, "curl_global_init", lib.global_init, missing);
  bindSymbol(handle, "curl_easy_init", lib.easy_init, missing);
  bindSymbol(handle, "curl_easy_cleanup", lib.easy_cleanup, missing);
  bindSymbol(handle, "curl_easy_setopt", lib.easy_setopt, missing);
  bindSymbol(handle, "curl_easy_getinfo", lib.easy_getinfo, missing);
  bindSymbol(handle, "curl_easy_perform", lib.easy_perform, missing);
  bindSymbol(handle, "curl_easy_strerror", lib.easy_strerror, missing);
  bindSymbol(handle, "curl_slist_append", lib.slist_append, missing);
  bindSymbol(handle, "curl_slist_free_all", lib.slist_free_all, missing);
  bindSymbol(handle, "curl_url", lib.url, missing);
  bindSymbol(handle, "curl_url_cleanup", lib.url_cleanup, missing);
  bindSymbol(handle, "curl_url_get", lib.url_get, missing);
  bindSymbol(handle, "curl_url_set", lib.url_set, missing);
  bindSymbol(handle, "curl_url_strerror", lib.url_strerror, missing);
  bindSymbol(handle, "curl_free", lib.free, missing);
  if (!missing.empty()) return failf("load libcurl: {} has no {}", kLibraryName, missing);
  return lib;
}

}  // namespace

Result<const CurlLibrary*> curlLibrary() { return loadOnce<CurlLibrary>(&load); }

}  // namespace ferno
