#pragma once
// Writes a loaded manifest as C++ source, so a program can carry its manifest already decoded and
// checked instead of parsing YAML at every start.
#include <string>
#include <string_view>

#include "config/manifest.h"

namespace ferno::config {

// A translation unit defining `std::shared_ptr<ferno::config::Manifest> ferno::config::<function>()`,
// which returns a manifest equal to `m` (the source includes only config/manifest.h).
std::string manifestSource(const Manifest& m, std::string_view function);

}  // namespace ferno::config
