#include "config/yaml_library.h"

#include "support/shared_library.h"

namespace ferno::config {
namespace {

// The run-time name of the library the headers belong to (Debian's libyaml-0-2 package).
constexpr const char* kLibraryName = "libyaml-0.so.2";

}  // namespace

Result<const YamlLibrary*> yamlLibrary() { return loadOnce<YamlLibrary>(kLibraryName, "libyaml"); }

}  // namespace ferno::config
