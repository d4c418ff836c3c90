#pragma once
// Request body values and their encoding.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <rapidjson/document.h>

#include "support/error.h"

namespace ferno::http {

// Bytes sent unchanged (content type "application/json" unless a header overrides it).
struct RawBody {
  std::string bytes;
};

// Form values: keys in ascending byte order, each with its values in order.
using FormValues = std::map<std::string, std::vector<std::string>>;

// A value serialised to compact JSON (members in ascending key order, <, > and & escaped).
struct JSONBody {
  std::shared_ptr<const rapidjson::Document> doc;

  JSONBody() = default;
  explicit JSONBody(rapidjson::Document&& d)
      : doc(std::make_shared<const rapidjson::Document>(std::move(d))) {}
};

// Absent, bytes, form values, or a JSON value.
using BodyValue = std::variant<std::monostate, RawBody, FormValues, JSONBody>;

struct EncodedBody {
  std::optional<std::string> bytes;  // absent: no body
  std::string contentType;          // empty: none
};

// Fails with "marshal request body: %w" when the JSON value cannot be written (NaN, infinity).
Result<EncodedBody> encodeRequestBody(const BodyValue& body);

// "a=1&b=x+y": keys ascending, query escaping with space as '+'.
std::string encodeForm(const FormValues& values);

// The pairs of a query or form text ("a=1&b=x+y"): '+' is a space, %XX a byte. Fails on a bad
// escape or a ';' in a key; empty pairs are skipped.
Result<FormValues> decodeForm(std::string_view text);

}  // namespace ferno::http
