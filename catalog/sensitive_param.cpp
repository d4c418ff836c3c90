/*
 * Decides whether a string parameter holds a secret by reducing its name and flag to bare letters
 * and digits and looking for telltale words there.
 */
#include "catalog/sensitive_param.h"

#include <array>

#include "support/text.h"

namespace ferno::catalog {
namespace {

constexpr std::array<std::string_view, 9> kSensitiveWords = {
    "password", "secret", "credential", "apikey", "privatekey", "accesstoken", "refreshtoken", "bearertoken", "authtoken",
};

}  // namespace

std::string sensitiveNameKey(std::string_view text) {
  std::string key;
  for (char c : toLower(text))
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) key.push_back(c);
  return key;
}

bool isSensitiveStringParam(const model::ParamSpec& param) {
  if (param.ValueType != model::value_type::String) return false;
  if (toLower(param.Format) == "password") return true;
  // Name and flag are searched as one key, and the blank between them is dropped: name "api" with
  // flag "key" gives "apikey" and matches.
  const std::string key = sensitiveNameKey(std::string(param.Name) + " " + std::string(param.Flag));
  for (std::string_view word : kSensitiveWords)
    if (key.find(word) != std::string::npos) return true;
  // Here "token" must be the entire key, so a name such as "pageToken" ("pagetoken") does not
  // match.
  return sensitiveNameKey(param.Name) == "token" || sensitiveNameKey(param.Flag) == "token";
}

}  // namespace ferno::catalog
