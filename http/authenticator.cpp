/*
 * Turns stored secrets into request headers. Each applier checks its main secret first: when that
 * is empty, the request stays untouched and Apply still succeeds. Each one also reports the header
 * name it would write even when the secret is empty, so callers can mask or drop that header
 * without looking at the request.
 */
#include "http/authenticator.h"

#include <string_view>

namespace ferno::http {
namespace {

// Every 3 bytes become 4 characters, and '=' pads a short tail: "a:b" gives "YTpi", "a" gives
// "YQ==". The casts to unsigned char keep bytes above 127 from spreading sign bits into the other
// groups.
std::string base64(std::string_view in) {
  static constexpr char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) |
                 static_cast<unsigned char>(in[i + 2]);
    out += table[(v >> 18) & 63];
    out += table[(v >> 12) & 63];
    out += table[(v >> 6) & 63];
    out += table[v & 63];
  }
  if (std::size_t rest = in.size() - i; rest > 0) {
    unsigned v = static_cast<unsigned char>(in[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(in[i + 1]) << 8;
    out += table[(v >> 18) & 63];
    out += table[(v >> 12) & 63];
    out += rest == 2 ? table[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace

Status BearerAuth::Apply(Request& request) const {
  if (!Token.empty()) request.header.set("Authorization", "Bearer " + Token);
  return {};
}

std::vector<std::string> BearerAuth::credentialHeaders() const { return {"Authorization"}; }

// Apply and credentialHeaders both take the name from here, so the header written and the header
// reported cannot differ.
std::string APIKeyAuth::headerName() const { return canonicalHeaderKey(Header.empty() ? "X-API-Key" : Header); }

Status APIKeyAuth::Apply(Request& request) const {
  if (!Key.empty()) request.header.set(headerName(), Key);
  return {};
}

std::vector<std::string> APIKeyAuth::credentialHeaders() const { return {headerName()}; }

Status BasicAuth::Apply(Request& request) const {
  if (!Username.empty()) request.header.set("Authorization", "Basic " + base64(Username + ":" + Password));
  return {};
}

std::vector<std::string> BasicAuth::credentialHeaders() const { return {"Authorization"}; }

}  // namespace ferno::http
