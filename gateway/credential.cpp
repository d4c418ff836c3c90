/*
 * Lets a call through when its Authorization header matches the bearer token or the optional basic
 * credential, or when one of the API-key headers, tried in configured order, holds the token.
 */
#include "gateway/gateway.h"

#include <openssl/evp.h>

#include <vector>

namespace ferno::gateway {

namespace {

std::string base64(const std::string& text) {
  // 4 characters per started group of 3 bytes, plus the NUL that EVP_EncodeBlock writes: 4 bytes
  // of text need 4 * 2 + 1 = 9.
  std::vector<unsigned char> out(4 * ((text.size() + 2) / 3) + 1);
  int length = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                               static_cast<int>(text.size()));
  return {reinterpret_cast<const char*>(out.data()), static_cast<size_t>(length)};
}

}  // namespace

std::optional<Reply> checkCredential(const Settings& settings, const Call& call) {
  std::string authorization = call.header("Authorization");
  bool offered = !authorization.empty();
  if (authorization == "Bearer " + settings.token) return std::nullopt;
  if (!settings.basicCredential.empty() && authorization == "Basic " + base64(settings.basicCredential)) {
    return std::nullopt;
  }
  for (const auto& name : settings.apiKeyHeaders) {
    std::string key = call.header(name);
    if (key.empty()) continue;
    offered = true;
    if (key == settings.token) return std::nullopt;
  }
  // `offered` changes the wording only: something was sent and refused, or nothing was sent.
  Reply reply = errorReply(401, offered ? "Access to this API has been disallowed" : "Authorization field missing");
  return reply;
}

}  // namespace ferno::gateway
