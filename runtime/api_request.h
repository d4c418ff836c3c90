#pragma once
// The pieces of `api` that turn its arguments into a request: the path (or a URL of the resolved
// host), the query parameters and the extra headers, checked before anything is sent.
#include <string>
#include <string_view>
#include <vector>

#include "http/body_encoding.h"
#include "support/error.h"

namespace ferno::runtime {

// One -H 'Name: value', split at the first colon, blanks around the value removed.
struct APIHeader {
  std::string name;
  std::string value;
};

// Refuses a CR or LF anywhere ("-H: header X-A: CR and LF are not allowed"), a name that is not a
// header name, the headers that carry the stored credential (`credentialHeaders`, compared ignoring
// case) and those the transport writes itself. No message quotes the value: it may be a secret.
Result<APIHeader> parseAPIHeader(std::string_view text, const std::vector<std::string>& credentialHeaders);

// Fails when one of `headers` names a credential header; for the credential's own header names,
// known only once the host's stored entry is loaded.
Status refuseCredentialHeaders(const std::vector<APIHeader>& headers,
                               const std::vector<std::string>& credentialHeaders);

// -p/--param key=value entries as query pairs, in command-line order per key.
Result<http::FormValues> parseAPIParams(const std::vector<std::string>& entries);

// The path and query to send, relative to `baseURL` (what the resolved host's base URL is): a path
// as given (a leading "/" added), or the path and query of a full URL with the base URL's scheme,
// host and port (and under its path, when it has one). Any other origin fails without sending.
// `params` are encoded as the operations encode their query and appended to the query.
Result<std::string> apiRequestPath(std::string_view baseURL, std::string_view pathOrURL,
                                   const http::FormValues& params);

}  // namespace ferno::runtime
