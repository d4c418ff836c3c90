#include "config/yaml_library.h"

#include "support/shared_library.h"

namespace ferno::config {
namespace {

// The run-time name of the library the headers belong to (Debian's libyaml-0-2 package).
constexpr const char* kLibraryName = "libyaml-0.so.2";

void bindYaml(SymbolBinder& bind, YamlLibrary& lib) {
  bind("yaml_parser_initialize", lib.parser_initialize);
  bind("yaml_parser_delete", lib.parser_delete);
  bind("yaml_parser_set_input_string", lib.parser_set_input_string);
  bind("yaml_parser_set_encoding", lib.parser_set_encoding);
  bind("yaml_parser_parse", lib.parser_parse);
  bind("yaml_event_delete", lib.event_delete);
}

}  // namespace

Result<const YamlLibrary*> yamlLibrary() { return loadOnce(kLibraryName, "libyaml", &bindYaml); }

}  // namespace ferno::config
