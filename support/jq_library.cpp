#include "support/jq_library.h"

#include "support/shared_library.h"

namespace ferno {
namespace {

// The run-time name of the library the headers belong to (Debian's libjq1 package).
constexpr const char* kLibraryName = "libjq.so.1";

}  // namespace

Result<const JqLibrary*> jqLibrary() { return loadOnce<JqLibrary>(kLibraryName, "libjq"); }

}  // namespace ferno

// jv.h defines the helper jv_is_valid, which calls jv_get_kind. A build without optimisation keeps
// that unused helper, and the program links no libjq: this definition (of the name as C++ sees it,
// jv.h declaring no C linkage) satisfies it through the loaded library.
jv_kind jv_get_kind(jv value) {
  auto lib = ferno::jqLibrary();
  return lib ? (*lib)->get_kind(value) : JV_KIND_INVALID;
}
