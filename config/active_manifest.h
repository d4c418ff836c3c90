#pragma once
// The process-wide active manifest. Bind stores the reference itself, so later edits through it
// are seen by every reader.
#include <memory>

#include "config/manifest.h"

namespace ferno::config {

// Makes `manifest` the active one. Binding nullptr returns to the unbound state.
void Bind(std::shared_ptr<Manifest> manifest);

// The active manifest. Calling it before Bind is a programming error and stops the program with
// "config: Active() called before Bind()".
std::shared_ptr<Manifest> Active();

}  // namespace ferno::config
