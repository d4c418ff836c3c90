/*
 * Wraps another transport and writes each exchange to a stream: the request before it is passed
 * on, then the answer or the error with the time taken. URLs, header values and bodies go through
 * redaction before they are printed, while the caller gets the inner transport's result unchanged.
 */
#include "http/debug.h"

#include <fmt/format.h>

#include "http/redact.h"
#include "support/quote.h"
#include "support/standard_streams.h"
#include "support/text.h"

namespace ferno::http {
namespace {

constexpr std::size_t kRequestPeekLimit = 1024;
constexpr std::size_t kResponsePeekLimit = 4096;

void writeHeaders(OutStream& out, std::string_view prefix, const Header& header,
                  const std::vector<std::string>& credentialHeaders) {
  for (const auto& [name, values] : header)
    out << prefix << ' ' << terminalSafe(name) << ": " << terminalSafe(debugHeaderValue(name, values, credentialHeaders))
        << '\n';
}

void writeBody(OutStream& out, std::string_view prefix, std::string_view contentType, std::string_view body,
               std::size_t limit) {
  // A body whose content type is not text leaves no line in the trace.
  if (!isTextContent(contentType)) return;
  // Masked whole before it is cut for display: a cut JSON document no longer decodes, and a cut
  // name=value field no longer shows its whole value.
  const std::string masked = redactDebugBody(contentType, body);
  dumpBody(out, prefix, peekBody(masked, limit), limit);
}

}  // namespace

// `out` is not owned and must outlive this object; null selects standard error at each call.
debugTransport::debugTransport(std::shared_ptr<Transport> inner, std::vector<std::string> credentialHeaders,
                               OutStream* out)
    : inner_(std::move(inner)), credentialHeaders_(std::move(credentialHeaders)), out_(out) {}

Result<Response> debugTransport::roundTrip(const Request& request) {
  OutStream& out = out_ ? *out_ : standardError();
  out << "> " << terminalSafe(request.method) << ' ' << terminalSafe(redactURL(request.url)) << '\n';
  writeHeaders(out, ">", request.header, credentialHeaders_);
  if (request.body) writeBody(out, ">", request.header.get("Content-Type"), *request.body, kRequestPeekLimit);
  out << '\n';
  // Flushed before the call, so the request is visible while the inner transport is still waiting.
  out.flush();

  const auto start = request.ctx.now();
  auto response = inner_->roundTrip(request);
  auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(request.ctx.now() - start);
  // Error text may carry a URL, hence the same masking as for the request line; its line breaks
  // are kept.
  if (!response) {
    out << fmt::format("< error: {} ({})\n\n", terminalSafe(redactURL(response.error().text()), LineBreaks::Keep),
                       formatDuration(elapsed));
    out.flush();
    return response;
  }
  out << fmt::format("< {} ({})\n", terminalSafe(response->status), formatDuration(elapsed));
  writeHeaders(out, "<", response->header, credentialHeaders_);
  // Only a body held in memory can be shown: one handed to the request's sink leaves this string
  // empty.
  writeBody(out, "<", response->header.get("Content-Type"), response->body, kResponsePeekLimit);
  out << '\n';
  out.flush();
  return response;
}

}  // namespace ferno::http
