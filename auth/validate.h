#pragma once
// Checking a new credential against the server with the request the manifest names, and taking a
// display name for the identity from the JSON answer.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

#include "config/manifest.h"
#include "http/authenticator.h"
#include "http/client_options.h"
#include "support/context.h"
#include "support/error.h"

namespace ferno::auth {

// Sends the check request (no block: nothing is sent) and returns the display name, possibly empty.
// A failed request is returned unchanged, so an HTTPError stays in the chain.
Result<std::string> validateWithAuth(const Context& ctx, std::string_view host,
                                     std::shared_ptr<const http::Authenticator> auth,
                                     const std::optional<config::AuthValidate>& validate,
                                     http::ClientOptions options);

// Exactly one JSON value with surrounding white space; numbers are kept as their literal text
// (1e3 stays 1e3), so they read back as strings.
Result<rapidjson::Document> decodeKeepingNumberText(std::string_view body);

// Walks a dot-separated path: object members by name, array elements by decimal index. An empty
// path is never found; a path ending on null is found.
const rapidjson::Value* pluck(const rapidjson::Value& value, std::string_view path);

// The text of the scalar at the path (a string, a number's literal text, true or false); empty for
// anything else.
std::string pluckString(const rapidjson::Value& value, std::string_view path);

// null is empty; objects and arrays when they have no entries; strings when blank; numbers and
// booleans never.
bool nonEmpty(const rapidjson::Value& value);

}  // namespace ferno::auth
