#pragma once
// libcurl, loaded when the first URL is parsed or the first request is sent rather than at start-up:
// the library brings some thirty shared libraries of its own (TLS, Kerberos, LDAP, SSH, ...), and most
// invocations (help, version, the catalog, completion) never need any of them.
#include <curl/curl.h>

#include "support/error.h"

namespace ferno {

// The entry points the HTTP transport, the URL helpers and the installer's downloads use, with
// libcurl's own signatures.
struct CurlLibrary {
  decltype(&::curl_global_init) global_init = nullptr;
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_easy_reset) easy_reset = nullptr;
  decltype(&::curl_easy_setopt) easy_setopt = nullptr;
  decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&::curl_easy_perform) easy_perform = nullptr;
  decltype(&::curl_easy_strerror) easy_strerror = nullptr;
  decltype(&::curl_slist_append) slist_append = nullptr;
  decltype(&::curl_slist_free_all) slist_free_all = nullptr;
  decltype(&::curl_url) url = nullptr;
  decltype(&::curl_url_cleanup) url_cleanup = nullptr;
  decltype(&::curl_url_get) url_get = nullptr;
  decltype(&::curl_url_set) url_set = nullptr;
  decltype(&::curl_url_strerror) url_strerror = nullptr;
  decltype(&::curl_free) free = nullptr;
};

// The loaded library (loaded once, kept for the life of the process); fails with
// "load libcurl: <reason>" when the shared library or one of its entry points is missing.
Result<const CurlLibrary*> curlLibrary();

}  // namespace ferno
