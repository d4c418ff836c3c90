#pragma once
// Credential appliers: each adds one credential to an outgoing request.
#include <string>
#include <vector>

#include "http/request.h"
#include "support/error.h"

namespace ferno::http {

class Authenticator {
 public:
  virtual ~Authenticator() = default;
  // Adds the credential to the request. An applier with an empty secret adds nothing.
  virtual Status Apply(Request& request) const = 0;
  // Canonical names of the headers Apply may write. The trace masks them whatever they are called,
  // and a redirect to another host drops them.
  virtual std::vector<std::string> credentialHeaders() const = 0;
};

// Authorization: Bearer <Token>, when Token is not empty.
struct BearerAuth final : Authenticator {
  std::string Token;

  BearerAuth() = default;
  explicit BearerAuth(std::string token) : Token(std::move(token)) {}
  Status Apply(Request& request) const override;
  std::vector<std::string> credentialHeaders() const override;
};

// <Header or X-API-Key, canonical capitalisation>: <Key>, when Key is not empty.
struct APIKeyAuth final : Authenticator {
  std::string Key;
  std::string Header;

  APIKeyAuth() = default;
  APIKeyAuth(std::string key, std::string header) : Key(std::move(key)), Header(std::move(header)) {}
  Status Apply(Request& request) const override;
  std::vector<std::string> credentialHeaders() const override;
  // The canonical name of the header the key goes into.
  std::string headerName() const;
};

// Authorization: Basic base64(Username ":" Password), when Username is not empty.
struct BasicAuth final : Authenticator {
  std::string Username;
  std::string Password;

  BasicAuth() = default;
  BasicAuth(std::string username, std::string password)
      : Username(std::move(username)), Password(std::move(password)) {}
  Status Apply(Request& request) const override;
  std::vector<std::string> credentialHeaders() const override;
};

}  // namespace ferno::http
