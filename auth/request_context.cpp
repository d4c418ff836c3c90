#include "auth/request_context.h"

#include <type_traits>

namespace ferno::auth {
namespace {

// When both layers share one context type the command's own context goes to the request, so an
// interrupt also ends a request in flight; otherwise its deadline and state are carried over.
template <class To, class From>
To carryOver(const From& ctx) {
  if constexpr (std::is_same_v<To, From>) {
    return ctx;
  } else {
    To out = To::background().withCancel();
    if (ctx.deadline()) out = out.withDeadline(*ctx.deadline());
    if (ctx.cancelled()) out.cancel();
    return out;
  }
}

}  // namespace

http::Context requestContext(const cli::Context& ctx) { return carryOver<http::Context>(ctx); }

}  // namespace ferno::auth
