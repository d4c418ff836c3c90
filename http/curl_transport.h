#pragma once
// The base connection layer on libcurl: one easy handle per transport, kept from exchange to
// exchange with its open connections and TLS sessions (closed with the transport), direct connections (no proxy
// from the environment), no automatic redirects (the client follows them), HTTP and HTTPS only.
// libcurl is loaded and initialised on the first exchange, not at start-up.
#include <memory>

#include "http/request.h"

namespace ferno::http {

// `insecure` skips TLS certificate and host name verification. A body held in memory that grows past
// `maxBodyBytes` once decoded ends the exchange with an error (bodies handed to a sink are not held).
std::shared_ptr<Transport> newCurlTransport(bool insecure, std::size_t maxBodyBytes = kMaxResponseBytes);


}  // namespace ferno::http
