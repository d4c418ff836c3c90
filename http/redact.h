#pragma once
// Masking of secrets in traces and dry runs. The mask is "***".
#include <string>
#include <string_view>
#include <vector>
#include <rapidjson/document.h>

#include "http/header.h"
#include "support/out_stream.h"

namespace ferno::http {

inline constexpr std::string_view kDebugMask = "***";

// cookie, set-cookie, authorization, proxy-authorization, x-api-key, or containing token, key,
// secret, password or credential (any case).
bool isSensitiveDebugName(std::string_view name);
// isSensitiveDebugName, or one of `credentialHeaders` (ignoring case).
bool isSensitiveHeaderName(std::string_view name, const std::vector<std::string>& credentialHeaders);
// Values joined by ", " with the URLs in them masked (redactURL), or "***" for a sensitive name.
std::string debugHeaderValue(std::string_view name, const std::vector<std::string>& values,
                             const std::vector<std::string>& credentialHeaders);

// The media type, lower case without parameters; "" when the type part cannot be parsed.
std::string mediaType(std::string_view contentType);
// text/*, application/json, application/xml, application/x-www-form-urlencoded.
bool isTextContent(std::string_view contentType);

// JSON walk for application/json or any body that is a JSON object or array (re-encoded compact and
// sorted when something was masked), else text masking.
std::string redactDebugBody(std::string_view contentType, std::string_view bytes);
// Masks sensitive members in place; returns whether anything was masked.
bool redactDebugJSONAt(rapidjson::Value& value, std::vector<std::string>& path);
bool isDebugEnvVarPair(const std::vector<std::string>& path, const rapidjson::Value& object);
bool isDebugEnvVarContainer(std::string_view name);
// name=value fields (split at newline, CR, '&', ';') with a sensitive name become name=***.
std::string redactDebugText(std::string_view text);

// URLs as shown to a person: the password of a user name and password becomes "***"
// (http://u:***@h), and so does the value of every query parameter with a sensitive name
// (?access_token=***). Works on a URL or on a text holding URLs (a Link header, a message).
std::string redactURL(std::string_view text);
// A host name as stored or typed (with or without a scheme) as shown to a person: redactURL, with
// https:// assumed where no scheme is written.
std::string redactHost(std::string_view host);
std::vector<std::string> redactHosts(const std::vector<std::string>& hosts);

// The first limit + 1 bytes of the body, what the trace looks at.
std::string_view peekBody(std::string_view body, std::size_t limit);
// "<prefix> [body N bytes]" or "<prefix> [body at least N bytes, showing first L]", then the bytes
// with control characters escaped (line breaks and tabs kept); the sizes are those of the bytes.
void dumpBody(OutStream& out, std::string_view prefix, std::string_view bytes, std::size_t limit);

}  // namespace ferno::http
