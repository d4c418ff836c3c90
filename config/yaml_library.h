#pragma once
// libyaml, Debian's shared library, opened when the first YAML text is read rather than at start-up:
// only the commands that read the hosts file need it, and a library the loader maps at every start
// costs each short run (--version, help, the catalog, completion) 0.06 to 0.19 ms (the 10th
// percentile of alternating runs of `vorn --version` linked with and without it, at a load of 35 and
// of 60 on 15 cores), where a static copy cost nothing measurable.
#include <yaml.h>

#include "support/shared_library.h"

namespace ferno::config {

// The entry points the YAML reader uses, with libyaml's own signatures.
#define VORN_YAML_FUNCTIONS(F)                             \
  F(parser_initialize, yaml_parser_initialize)             \
  F(parser_delete, yaml_parser_delete)                     \
  F(parser_set_input_string, yaml_parser_set_input_string) \
  F(parser_set_encoding, yaml_parser_set_encoding)         \
  F(parser_parse, yaml_parser_parse)                       \
  F(event_delete, yaml_event_delete)
struct YamlLibrary {
  VORN_LIBRARY_FUNCTIONS(VORN_YAML_FUNCTIONS)
};

// The loaded library (loaded once, kept for the life of the process); fails with
// "load libyaml: <reason>" when the shared library or one of its entry points is missing. The name
// is the run-time one of the library the headers belong to (Debian's libyaml-0-2 package).
inline Result<const YamlLibrary*> yamlLibrary() { return loadOnce<YamlLibrary>("libyaml-0.so.2", "libyaml"); }

}  // namespace ferno::config
