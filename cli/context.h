#pragma once
// Commands run with the shared cancellation context of the support layer.
#include "support/context.h"

namespace ferno::cli {
using Context = ferno::Context;
}  // namespace ferno::cli
