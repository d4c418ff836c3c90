#pragma once
// What follows a "mivo: <reason>" problem line: the value at fault and the flag that resolves it, so
// that a run without a terminal is never left with a bare reason code.
#include <string>
#include <vector>

#include "mivo/host_registry.h"
#include "mivo/problem.h"

namespace mivo {

// The lines (without line breaks, indented) that follow the problem's line; none for a reason that
// needs no more. `registry` lists the valid names of an unknown host; `defaultScope` is what
// `--yes` takes.
std::vector<std::string> problemHints(const Problem& problem, const std::vector<Host>& registry,
                                      const Scope& defaultScope);

}  // namespace mivo
