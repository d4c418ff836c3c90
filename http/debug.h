#pragma once
// The tracing layer: request and final response on the debug stream, secrets masked.
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "http/request.h"

namespace ferno::http {

class debugTransport final : public Transport {
 public:
  // `credentialHeaders`: extra header names always masked (the API-key credential's header).
  debugTransport(std::shared_ptr<Transport> inner, std::vector<std::string> credentialHeaders,
                 std::ostream* out = nullptr);
  Result<Response> roundTrip(const Request& request) override;

 private:
  std::shared_ptr<Transport> inner_;
  std::vector<std::string> credentialHeaders_;
  std::ostream* out_;
};

}  // namespace ferno::http
