#pragma once
// The command's cancellation and deadline as a context for the HTTP layer.
#include "cli/context.h"
#include "http/context.h"

namespace ferno::auth {

// A request context carrying the command context's deadline, cancelled when that one already is.
http::Context requestContext(const cli::Context& ctx);

}  // namespace ferno::auth
