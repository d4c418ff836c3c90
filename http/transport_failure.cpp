/*
 * Packs a failure kind into an error as its typed payload and later tests for it without reading
 * the message.
 */
#include "http/transport_failure.h"

namespace ferno::http {

Error transportFailure(TransportFailureKind kind, std::string text, std::vector<Error> causes) {
  return Error::typed(TransportFailure{kind}, std::move(text), std::move(causes));
}

bool isTransportFailure(const Error& err, TransportFailureKind kind) {
  const auto* failure = find<TransportFailure>(err);
  return failure != nullptr && failure->kind == kind;
}

}  // namespace ferno::http
