#pragma once
// Requests carry the command's own cancellation context, so an interrupt or deadline reaches them.
#include "support/context.h"

namespace ferno::http {
using Context = ferno::Context;
}  // namespace ferno::http
