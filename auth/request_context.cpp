#include "auth/request_context.h"

namespace ferno::auth {

http::Context requestContext(const cli::Context& ctx) {
  http::Context out = http::Context::background().withCancel();
  if (ctx.deadline()) out = out.withDeadline(*ctx.deadline());
  if (ctx.cancelled()) out.cancel();
  return out;
}

}  // namespace ferno::auth
