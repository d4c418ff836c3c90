#include "support/curl_library.h"

#include "support/shared_library.h"

namespace ferno {
namespace {

// The run-time name of the library the headers belong to (Debian's libcurl4 package).
constexpr const char* kLibraryName = "libcurl.so.4";

void bindCurl(SymbolBinder& bind, CurlLibrary& lib) {
  bind("curl_global_init", lib.global_init);
  bind("curl_easy_init", lib.easy_init);
  bind("curl_easy_cleanup", lib.easy_cleanup);
  bind("curl_easy_reset", lib.easy_reset);
  bind("curl_easy_setopt", lib.easy_setopt);
  bind("curl_easy_getinfo", lib.easy_getinfo);
  bind("curl_easy_perform", lib.easy_perform);
  bind("curl_easy_strerror", lib.easy_strerror);
  bind("curl_slist_append", lib.slist_append);
  bind("curl_slist_free_all", lib.slist_free_all);
  bind("curl_url", lib.url);
  bind("curl_url_cleanup", lib.url_cleanup);
  bind("curl_url_get", lib.url_get);
  bind("curl_url_set", lib.url_set);
  bind("curl_url_strerror", lib.url_strerror);
  bind("curl_free", lib.free);
}

}  // namespace

Result<const CurlLibrary*> curlLibrary() {
  // Lazy binding matters here: libcurl has thirty-odd dependencies, and binding all of them up
  // front costs more than the whole exchange (the curl program itself binds lazily).
  return loadOnce(kLibraryName, "libcurl", &bindCurl);
}

}  // namespace ferno
