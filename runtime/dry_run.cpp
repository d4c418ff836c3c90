#include "runtime/dry_run.h"

#include "catalog/catalog_command.h"
#include "catalog/catalog_json_write.h"
#include "http/client.h"
#include "http/redact.h"
#include "support/ascii.h"
#include "support/json_value.h"
#include "support/json_writer.h"
#include "support/out_stream.h"

namespace ferno::runtime {

std::map<std::string, std::string> redactedDryRunHeaders(const http::Header& headers,
                                                         const std::vector<std::string>& credentialHeaders) {
  std::map<std::string, std::string> out;
  for (const auto& [name, values] : headers) out.emplace(name, http::debugHeaderValue(name, values, credentialHeaders));
  return out;
}

rapidjson::Document redactedDryRunBody(std::string_view contentType, const std::optional<std::string>& bytes) {
  rapidjson::Document body;  // null
  if (!bytes || bytes->empty()) return body;
  // Masking comes before decoding, so both results below start from masked text.
  const std::string masked = http::redactDebugBody(contentType, *bytes);
  // Lowercasing admits "Application/JSON", and the prefix test admits a trailing ";
  // charset=utf-8". A body that fails to decode falls through to the plain string.
  if (asciiLower(contentType).starts_with("application/json")) {
    if (auto doc = decodeJSON(masked)) return std::move(*doc);
  }
  // Passing the allocator makes rapidjson copy the text, which is needed because masked ends with
  // this function.
  body.SetString(masked.data(), static_cast<rapidjson::SizeType>(masked.size()), body.GetAllocator());
  return body;
}

Result<std::shared_ptr<const DryRunRequest>> buildDryRunRequest(const Context& ctx, std::string_view host,
                                                                std::string_view pathWithQuery,
                                                                const http::BodyValue& body,
                                                                const CommandSpec& spec,
                                                                const http::ClientOptions& client) {
  auto resolved = http::resolveRequest(ctx, host, spec.Method, pathWithQuery, body, client);
  if (!resolved) return fail(resolved.error());
  const http::Request& request = resolved->request;

  auto record = std::make_shared<DryRunRequest>();
  record->Method = request.method;
  record->URL = http::redactURL(request.url);
  std::vector<std::string> credentialHeaders;
  if (client.Auth) credentialHeaders = client.Auth->credentialHeaders();
  record->Headers = redactedDryRunHeaders(request.header, credentialHeaders);
  record->Body = redactedDryRunBody(request.header.get("Content-Type"), resolved->body);
  if (spec.Security != nullptr) {
    record->Auth.Public = spec.Security->Public;
    record->Auth.Required = !spec.Security->Public;
    record->Auth.Scopes.assign(spec.Security->Scopes.begin(), spec.Security->Scopes.end());
  }
  record->Output = catalog::catalogOutputForSpec(spec);
  return std::shared_ptr<const DryRunRequest>(std::move(record));
}

Status writeDryRun(OutStream& out, const DryRunRequest& request) {
  JsonWriter w(JsonStyle::Indented);
  w.beginObject();
  w.key("method").string(request.Method);
  w.key("url").string(request.URL);
  w.key("headers").beginObject();
  for (const auto& [name, value] : request.Headers) w.key(name).string(value);
  w.endObject();
  w.key("body").value(request.Body, JsonNumbers::Float64);
  w.key("auth").beginObject();
  w.key("required").boolean(request.Auth.Required);
  w.key("public").boolean(request.Auth.Public);
  if (!request.Auth.Scopes.empty()) {
    w.key("scopes").beginArray();
    for (const auto& scope : request.Auth.Scopes) w.string(scope);
    w.endArray();
  }
  w.endObject();
  w.key("output");
  catalog::writeCatalogOutput(w, request.Output);
  w.endObject().newline();
  out << w.str();
  // Flushing first lets a write error held back by buffering show in the stream state tested next.
  out.flush();
  if (!out) return fail("write dry run: output stream failed");
  return {};
}

}  // namespace ferno::runtime
