#include "auth/validate.h"

#include <chrono>
#include <cstdint>
#include <limits>

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>

#include "http/client.h"
#include "support/json_value.h"
#include "support/quote.h"
#include "support/text.h"
#include "support/utf8.h"
#include "support/ascii.h"

namespace ferno::auth {
namespace {

constexpr auto kValidateTimeout = std::chrono::seconds(10);

// Iterative, so hostile nesting cannot exhaust the stack; stops after the first value so that
// trailing data can be told apart from a broken value.
constexpr unsigned kParseFlags =
    rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseIterativeFlag;

// RapidJSON's messages are whole sentences; without the capital and the full stop they fit inside
// "invalid JSON: ... at offset ...".
std::string parseReason(rapidjson::ParseErrorCode code) {
  std::string text = rapidjson::GetParseError_En(code);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return lowerAsciiInitial(std::move(text));
}

// An array index as a decimal integer with an optional sign, in range.
std::optional<std::size_t> arrayIndex(std::string_view step, std::size_t size) {
  bool negative = false;
  if (!step.empty() && (step[0] == '+' || step[0] == '-')) {
    negative = step[0] == '-';
    step.remove_prefix(1);
  }
  // An empty step or a lone sign is no index.
  if (step.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : step) {
    if (c < '0' || c > '9') return std::nullopt;
    // Tested before multiplying, so that n * 10 + 9 still fits in 64 bits and a long run of digits
    // cannot wrap round to a small valid index.
    if (n > (std::numeric_limits<std::uint64_t>::max() - 9) / 10) return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  // "-0" counts as 0 and "+2" as 2, but "-1" is refused: there is no counting from the end.
  if (negative && n != 0) return std::nullopt;
  if (n >= size) return std::nullopt;
  return static_cast<std::size_t>(n);
}

}  // namespace

Result<rapidjson::Document> decodeKeepingNumberText(std::string_view body) {
  rapidjson::Document doc;
  rapidjson::MemoryStream stream(body.data(), body.size());
  doc.ParseStream<kParseFlags>(stream);
  if (doc.HasParseError())
    return failf("invalid JSON: {} at offset {}", parseReason(doc.GetParseError()), doc.GetErrorOffset());
  // The parser stopped right after the first value, so the rest must be white space: "{} \n"
  // passes, "{} x" fails.
  for (std::size_t i = stream.Tell(); i < body.size(); ++i)
    if (!isJSONSpace(body[i])) return fail("unexpected trailing data");
  return doc;
}

// For {"users":[{"name":"ann"}]} the path "users.0.name" goes from the object to the array, to its
// element 0 and to "ann". The kind of the current value decides how a step is read, so "0" on an
// object is a member name. The result points into `value` and must not outlive its document.
const rapidjson::Value* pluck(const rapidjson::Value& value, std::string_view path) {
  if (path.empty()) return nullptr;
  const rapidjson::Value* current = &value;
  for (std::string_view step : splitString(path, ".")) {
    if (current->IsObject()) {
      current = findMember(*current, step);
    } else if (current->IsArray()) {
      auto index = arrayIndex(step, current->Size());
      current = index ? &(*current)[static_cast<rapidjson::SizeType>(*index)] : nullptr;
    } else {
      return nullptr;  // null, string, number or boolean: nothing to step into
    }
    if (current == nullptr) return nullptr;
  }
  return current;
}

std::string pluckString(const rapidjson::Value& value, std::string_view path) {
  const rapidjson::Value* found = pluck(value, path);
  if (found == nullptr) return {};
  if (found->IsString()) return utf8::sanitize(stringOf(*found));  // numbers arrive here as their text
  if (found->IsBool()) return found->GetBool() ? "true" : "false";
  return {};
}

bool nonEmpty(const rapidjson::Value& value) {
  if (value.IsNull()) return false;
  if (value.IsObject()) return value.MemberCount() > 0;
  if (value.IsArray()) return value.Size() > 0;
  if (value.IsString()) return !trimSpace(stringOf(value)).empty();
  // Booleans get here, and false counts as present. Numbers from decodeKeepingNumberText are
  // strings and were judged above, so 0 is present too.
  return true;
}

Result<std::string> validateWithAuth(const Context& ctx, std::string_view host,
                                     std::shared_ptr<const http::Authenticator> auth,
                                     const std::optional<config::AuthValidate>& validate,
                                     http::ClientOptions options) {
  if (!validate) return std::string();
  if (options.Timeout == std::chrono::nanoseconds::zero()) options.Timeout = kValidateTimeout;
  options.Auth = std::move(auth);

  const std::string method = validate->Method.empty() ? std::string("GET") : validate->Method;
  VORN_ASSIGN_OR_RETURN(const std::string body, http::DoRaw(ctx, host, method, validate->Path, std::monostate{}, options));

  const auto& assertion = validate->Assert;
  const bool asserted = assertion && !assertion->Field.empty();
  const bool needed =
      asserted || !validate->Display.UsernameField.empty() || !validate->Display.FallbackField.empty();

  if (trimSpace(body).empty()) {
    if (assertion && (assertion->NonEmpty || asserted))
      return fail("validation assertion failed: response body is empty");
    return std::string();
  }
  if (!needed) return std::string();

  VORN_ASSIGN_OR_RETURN_WRAP(const auto doc, decodeKeepingNumberText(body), "decode response");
  if (asserted) {
    const rapidjson::Value* field = pluck(doc, assertion->Field);
    if (field == nullptr) return failf("validation assertion failed: field {} is missing", quote(assertion->Field));
    if (assertion->NonEmpty && !nonEmpty(*field))
      return failf("validation assertion failed: field {} is empty", quote(assertion->Field));
  }
  std::string display = pluckString(doc, validate->Display.UsernameField);
  if (display.empty()) display = pluckString(doc, validate->Display.FallbackField);
  return display;
}

}  // namespace ferno::auth
