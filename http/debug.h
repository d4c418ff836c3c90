#pragma once
// The tracing layer: request and final response on the debug stream, secrets masked.
#include <memory>
#include <string>
#include <vector>

#include "http/request.h"
#include "support/out_stream.h"

namespace ferno::http {

class debugTransport final : public Transport {
 public:
  // `credentialHeaders`: extra header names always masked (the API-key credential's header).
  debugTransport(std::shared_ptr<Transport> inner, std::vector<std::string> credentialHeaders,
                 OutStream* out = nullptr);
  Result<Response> roundTrip(const Request& request) override;

 private:
  std::shared_ptr<Transport> inner_;
  std::vector<std::string> credentialHeaders_;
  OutStream* out_;
};

}  // namespace ferno::http
