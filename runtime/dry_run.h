#pragma once
// The dry run: the request an operation command would send, with credentials and secrets masked,
// plus what a caller needs to know about authentication and the answer. Nothing is sent.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <rapidjson/document.h>

#include "catalog/catalog.h"
#include "http/body_encoding.h"
#include "http/client_options.h"
#include "support/context.h"
#include "http/header.h"
#include "model/spec.h"
#include "support/error.h"
#include "support/out_stream.h"

namespace ferno::runtime {

// The builder and the invocation speak the operation model's vocabulary.
using namespace ferno::model;

struct DryRunAuth {
  bool Required = true;
  bool Public = false;
  std::vector<std::string> Scopes;  // left out of the record when empty
};

struct DryRunRequest {
  std::string Method;
  std::string URL;
  std::map<std::string, std::string> Headers;  // canonical names; sensitive values are "***"
  // JSON null without a body; the masked document for a JSON body; else the masked text.
  rapidjson::Document Body;
  DryRunAuth Auth;
  catalog::CatalogOutput Output;  // the operation's output hints, as its catalog entry shows them
};

// Builds the request exactly as a real call does (credentials, Accept, User-Agent, Content-Type,
// header parameters) and describes it. Its errors are those of building a real request.
Result<std::shared_ptr<const DryRunRequest>> buildDryRunRequest(const Context& ctx, std::string_view host,
                                                                std::string_view pathWithQuery,
                                                                const http::BodyValue& body,
                                                                const CommandSpec& spec,
                                                                const http::ClientOptions& client);

// The record as two-space-indented JSON, members in record order, then a newline.
Status writeDryRun(OutStream& out, const DryRunRequest& request);

// One entry per header: values joined by ", ", or "***" for a sensitive name or a credential header.
std::map<std::string, std::string> redactedDryRunHeaders(const http::Header& headers,
                                                         const std::vector<std::string>& credentialHeaders);

// Null for no bytes; the masked, decoded document for an application/json body that decodes; else
// the masked bytes as a JSON string.
rapidjson::Document redactedDryRunBody(std::string_view contentType, const std::optional<std::string>& bytes);

}  // namespace ferno::runtime
