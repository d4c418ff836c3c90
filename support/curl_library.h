#pragma once
// libcurl, loaded when the first URL is parsed or the first request is sent rather than at start-up:
// the library brings some thirty shared libraries of its own (TLS, Kerberos, LDAP, SSH, ...), and most
// invocations (help, version, the catalog, completion) never need any of them.
#include <curl/curl.h>

#include "support/shared_library.h"

namespace ferno {

// The entry points the HTTP transport, the URL helpers and the installer's downloads use, with
// libcurl's own signatures.
#define VORN_CURL_FUNCTIONS(F)           \
  F(global_init, curl_global_init)       \
  F(easy_init, curl_easy_init)           \
  F(easy_cleanup, curl_easy_cleanup)     \
  F(easy_reset, curl_easy_reset)         \
  F(easy_setopt, curl_easy_setopt)       \
  F(easy_getinfo, curl_easy_getinfo)     \
  F(easy_perform, curl_easy_perform)     \
  F(easy_strerror, curl_easy_strerror)   \
  F(slist_append, curl_slist_append)     \
  F(slist_free_all, curl_slist_free_all) \
  F(url, curl_url)                       \
  F(url_cleanup, curl_url_cleanup)       \
  F(url_get, curl_url_get)               \
  F(url_set, curl_url_set)               \
  F(url_strerror, curl_url_strerror)     \
  F(free, curl_free)
struct CurlLibrary {
  VORN_LIBRARY_FUNCTIONS(VORN_CURL_FUNCTIONS)
};

// The loaded library (loaded once, kept for the life of the process); fails with
// "load libcurl: <reason>" when the shared library or one of its entry points is missing. The name
// is the run-time one of the library the headers belong to (Debian's libcurl4 package). Lazy
// binding matters here: libcurl has thirty-odd dependencies, and binding all of them up front costs
// more than the whole exchange (the curl program itself binds lazily).
inline Result<const CurlLibrary*> curlLibrary() { return loadOnce<CurlLibrary>("libcurl.so.4", "libcurl"); }

}  // namespace ferno
