#include "support/curl_library.h"

#include "support/shared_library.h"

namespace ferno {
namespace {

// The run-time name of the library the headers belong to (Debian's libcurl4 package).
constexpr const char* kLibraryName = "libcurl.so.4";

}  // namespace

Result<const CurlLibrary*> curlLibrary() {
  // Lazy binding matters here: libcurl has thirty-odd dependencies, and binding all of them up
  // front costs more than the whole exchange (the curl program itself binds lazily).
  return loadOnce<CurlLibrary>(kLibraryName, "libcurl");
}

}  // namespace ferno
