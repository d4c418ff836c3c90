#pragma once
// libyaml, Debian's shared library, opened when the first YAML text is read rather than at start-up:
// only the commands that read the hosts file need it, and a library the loader maps at every start
// costs each short run (--version, help, the catalog, completion) 0.06 to 0.19 ms (the 10th
// percentile of alternating runs of `vorn --version` linked with and without it, at a load of 35 and
// of 60 on 15 cores), where a static copy cost nothing measurable.
#include <yaml.h>

#include "support/error.h"

namespace ferno::config {

// The entry points the YAML reader uses, with libyaml's own signatures.
struct YamlLibrary {
  decltype(&::yaml_parser_initialize) parser_initialize = nullptr;
  decltype(&::yaml_parser_delete) parser_delete = nullptr;
  decltype(&::yaml_parser_set_input_string) parser_set_input_string = nullptr;
  decltype(&::yaml_parser_set_encoding) parser_set_encoding = nullptr;
  decltype(&::yaml_parser_parse) parser_parse = nullptr;
  decltype(&::yaml_event_delete) event_delete = nullptr;
};

// The loaded library (loaded once, kept for the life of the process); fails with
// "load libyaml: <reason>" when the shared library or one of its entry points is missing.
Result<const YamlLibrary*> yamlLibrary();

}  // namespace ferno::config
