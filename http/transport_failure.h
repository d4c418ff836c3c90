#pragma once
// Why an exchange got no response, carried as the typed payload of the transport's Error so callers
// (the login's certificate hint) test the kind instead of the wording of the message.
#include <string>
#include <vector>

#include "support/error.h"

namespace ferno::http {

enum class TransportFailureKind {
  TLS,      // handshake or certificate refused
  DNS,      // the host name did not resolve
  Connect,  // no connection could be made
  Timeout,  // the time limit ran out
  Other,    // anything else (a broken connection, a protocol error)
};

struct TransportFailure {
  TransportFailureKind kind = TransportFailureKind::Other;
};

// An Error with `text` carrying TransportFailure{kind}.
Error transportFailure(TransportFailureKind kind, std::string text, std::vector<Error> causes = {});

// Whether a TransportFailure of this kind is anywhere in the chain.
bool isTransportFailure(const Error& err, TransportFailureKind kind);

}  // namespace ferno::http
