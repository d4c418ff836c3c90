#pragma once
// Which operation parameters hold secrets. The builder offers such parameters safe input modes
// (environment variable, file, standard input) and the catalog publishes those modes.
#include <string>
#include <string_view>

#include "model/spec.h"

namespace ferno::catalog {

// The text lower-cased (Unicode), keeping only ASCII letters a-z and digits 0-9:
// "API_Key" -> "apikey", "x-Refresh.Token" -> "xrefreshtoken".
std::string sensitiveNameKey(std::string_view text);

// A "string" parameter with the "password" format (any case), whose name and flag contain a
// sensitive word (password, secret, credential, apikey, privatekey, accesstoken, refreshtoken,
// bearertoken, authtoken), or whose name or flag alone is "token".
bool isSensitiveStringParam(const model::ParamSpec& param);

}  // namespace ferno::catalog
