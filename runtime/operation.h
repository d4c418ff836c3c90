#pragma once
// Operation invocation: from an operation command's flag values to one finished request (or a
// described one, all pages, or a followed long-running operation).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "http/body_encoding.h"
#include "http/client_options.h"
#include "support/context.h"
#include "model/spec.h"
#include "runtime/dry_run.h"
#include "runtime/mode_progress.h"
#include "runtime/operation_value.h"
#include "support/error.h"
#include "support/out_stream.h"

namespace ferno::runtime {

// The builder and the invocation speak the operation model's vocabulary.
using namespace ferno::model;

// The call record an operation command builds.
struct OperationOptions {
  CommandSpec Spec;
  std::string Host;  // the resolved host name
  http::ClientOptions Client;
  bool DryRun = false;  // describe the request instead of sending it
  bool All = false;     // fetch every page (only with a pagination hint)
  int MaxPages = 0;     // page limit for All; 0 means 100
  bool Wait = false;    // follow a 202 answer until the operation completes
  // Told about pages and polls while All or Wait runs; absent: nothing is shown.
  std::shared_ptr<ModeProgress> Progress{};
  // Where the answer goes when it is written as it is (-o raw). When set, a single 2xx answer that
  // nothing else needs whole (no debug trace, no pages to merge, no operation to follow) is written
  // there as it arrives instead of being returned; InvokeResult::written then says so.
  OutStream* RawOutput = nullptr;
};

// What the user supplied.
struct OperationInputs {
  OperationValueMap Values;
  // Names and flag names of the parameters that count as supplied; absent: every entry of Values.
  std::optional<std::set<std::string, std::less<>>> Changed;
  std::string Body;  // content read from --file
  bool BodyGiven = false;
  std::vector<std::string> Sets;     // --set entries in command-line order
  std::vector<std::string> SetStrs;  // --set-str entries in command-line order
  std::vector<std::string> SetJSONs;  // --set-json entries in command-line order
};

// Exactly one of the two is meaningful: `dryRun` when the options asked for a dry run, else `body`
// (empty when `written`: the answer went to OperationOptions::RawOutput as it arrived).
struct InvokeResult {
  std::string body;
  std::shared_ptr<const DryRunRequest> dryRun;
  bool written = false;
  std::string mediaType{};  // the answer's Content-Type, when the exchange that gave `body` had one
};

Result<InvokeResult> InvokeOperation(const Context& ctx, const OperationInputs& inputs,
                                     const OperationOptions& options);

struct ResolvedOperationRequest {
  std::string path;  // the filled template, with "?" and the encoded query when there is one
  http::BodyValue body;
  http::ClientOptions client;  // Headers replaced by the header parameters, Accept set
};

// Validation, path, query, headers, form fields, variables and body, in that order.
Result<ResolvedOperationRequest> resolveOperationRequest(const OperationInputs& inputs, const CommandSpec& spec,
                                                         const http::ClientOptions& client);

// The first that applies: the form, no body, the envelope, the --set body, the --file bytes, or the
// "required" failure.
Result<http::BodyValue> resolveOperationBody(const OperationInputs& inputs, const http::FormValues& form,
                                               const std::map<std::string, OperationValue>& variables,
                                               const CommandSpec& spec);

Status validateRequiredOperationParams(const OperationInputs& inputs, const CommandSpec& spec);
Status validateOperationEnums(const OperationInputs& inputs, const CommandSpec& spec);
Status validateRequiredVariableParams(const http::BodyValue& body, const CommandSpec& spec);

// The coerced value under Name, then Flag, then the Default text; std::nullopt when there is none.
Result<std::optional<OperationValue>> operationValue(const OperationInputs& inputs, const ParamSpec& param);

// The media type trimmed, lower-cased, cut at the first ";" and trimmed again.
std::string normalizedMediaType(std::string_view mediaType);

// Empty, application/json or +json after normalizing.
bool supportsJSONBodyBuilder(std::string_view mediaType);

}  // namespace ferno::runtime
