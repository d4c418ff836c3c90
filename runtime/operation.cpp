/*
 * Turns an operation command's flag values into one HTTP request and carries it out in one of five
 * ways. InvokeOperation has resolveOperationRequest check the inputs, fill the path template, sort
 * the remaining parameters into query, headers, form fields and body variables, and build the
 * body, so bad input fails before anything is sent. It then takes the first mode that applies: dry
 * run, all pages, wait, streaming to the raw output, or a plain call that returns the whole body.
 * The modes share the resolved path, body and copied client options, whose transport is set once
 * before they branch.
 */
#include "runtime/operation.h"

#include <algorithm>
#include <type_traits>

#include "http/client.h"
#include "output/write_all.h"
#include "runtime/body_builder.h"
#include "runtime/nested_path.h"
#include "runtime/paginate.h"
#include "runtime/poll.h"
#include "support/ascii.h"
#include "support/json_value.h"
#include "support/out_stream.h"
#include "support/path_segment.h"
#include "support/quote.h"
#include "support/text.h"

namespace ferno::runtime {
namespace {

bool isVariable(const ParamSpec& p) { return p.In == location::Variable; }

// Whether the parameter counts as supplied: a default, or named in Changed (or Values without it).
bool operationParamSupplied(const OperationInputs& inputs, const ParamSpec& param) {
  if (!param.Default.empty()) return true;
  // With Changed present, an entry in Values alone does not count, so a header, query, form or
  // variable parameter without a default is then left out of the request.
  if (inputs.Changed)
    return inputs.Changed->contains(param.Name) || inputs.Changed->contains(param.Flag);
  return inputs.Values.contains(param.Name) || inputs.Values.contains(param.Flag);
}

template <class T>
void addEach(std::vector<std::string>& pairs, const std::vector<T>& list) {
  // Each element is wrapped as a single value, because operationStringValue would give only the
  // first element of the list itself.
  for (const auto& v : list) pairs.push_back(operationStringValue(OperationValue(T(v))));
}

// Query pairs of one value: a list adds one pair per element, anything else replaces the pairs of the
// name. Floats and non-text lists use the same text form as header and form values.
void setQueryValue(http::FormValues& query, const std::string& name, const OperationValue& value) {
  // The lookup creates the entry, and list elements are appended to what is there: the list {1, 2}
  // under "id" yields id=1 and id=2, and a second list parameter of that name adds to them.
  auto& pairs = query[name];
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::vector<std::string>> || std::is_same_v<T, std::vector<int64_t>> ||
                      std::is_same_v<T, std::vector<double>>) {
          addEach(pairs, v);
        } else if constexpr (std::is_same_v<T, std::vector<bool>>) {
          for (bool b : v) pairs.push_back(b ? "true" : "false");
        } else {
          pairs.assign(1, operationStringValue(value));
        }
      },
      value);
  // An empty list adds nothing, so the entry made by the lookup has to go again; otherwise
  // withQuery would see a non-empty query and append "?".
  if (pairs.empty()) query.erase(name);
}

std::string withQuery(std::string path, const http::FormValues& query) {
  if (query.empty()) return path;
  return path + "?" + http::encodeForm(query);
}

// Pieces of the answer are gathered up to this size before they are written: a few hundred writes
// for an answer of many megabytes instead of one per piece the connection hands over.
constexpr std::size_t kRawWriteBytes = std::size_t{256} << 10;

// One exchange whose 2xx body goes to the raw output as it arrives, so that a large answer is never
// held whole. Only a 2xx answer is final (retries, the refresh after a 401 and redirects all follow
// other statuses), so nothing written is ever taken back. A transfer cut short fails as it would
// have without the output, once what arrived is written; a failing output ends the transfer with its
// own error, as writing the whole body afterwards would have.
Result<InvokeResult> writeAsItArrives(const Context& ctx, const OperationOptions& options,
                                      const std::string& path, const http::BodyValue& body,
                                      http::ClientOptions& client) {
  OutStream& out = *options.RawOutput;
  std::string pending;
  std::optional<Error> writeFailure;
  auto writePending = [&]() -> Status {
    Status written = output::writeAll(out, pending);
    pending.clear();
    // Kept apart from the returned status, so that the output's own error is reported whatever
    // DoRaw returns after the sink fails.
    if (!written) writeFailure = written.error();
    return written;
  };
  // The sink refers to locals of this function and stays in client afterwards, so client must not
  // be used for another exchange once this returns.
  client.BodySink = [&](std::string_view piece) -> Status {
    if (pending.empty()) pending.reserve(kRawWriteBytes);
    pending.append(piece);
    return pending.size() >= kRawWriteBytes ? writePending() : Status{};
  };
  auto result = http::DoRaw(ctx, options.Host, options.Spec.Method, path, body, client);
  // Whatever stayed below the threshold goes out here, also after a transfer that broke off. The
  // status can be dropped because writePending records a failure in writeFailure.
  if (!writeFailure && !pending.empty()) (void)writePending();
  if (writeFailure) return fail(*writeFailure);
  if (!result) return fail(result.error());
  return InvokeResult{{}, nullptr, true};
}

}  // namespace

std::string normalizedMediaType(std::string_view mediaType) {
  std::string t = asciiLower(trimAsciiSpace(mediaType));
  if (auto semi = t.find(';'); semi != std::string::npos) t.resize(semi);
  // The second trim removes a space left before the semicolon: " Application/JSON ; charset=utf-8"
  // is cut to "application/json " and ends as "application/json".
  return std::string(trimAsciiSpace(t));
}

bool supportsJSONBodyBuilder(std::string_view mediaType) {
  const std::string t = normalizedMediaType(mediaType);
  // A missing media type counts as JSON. The suffix covers types such as application/problem+json,
  // while text/json is refused.
  return t.empty() || t == "application/json" || (t.size() >= 5 && t.ends_with("+json"));
}


// Looks only at Values and Default, not at Changed. An empty optional means there is no value at
// all, whereas a failure means that a text did not parse as the parameter's type.
Result<std::optional<OperationValue>> operationValue(const OperationInputs& inputs, const ParamSpec& param) {
  auto it = inputs.Values.find(param.Name);
  if (it == inputs.Values.end()) it = inputs.Values.find(param.Flag);
  if (it == inputs.Values.end()) {
    if (param.Default.empty()) return std::optional<OperationValue>();
    auto parsed = parseStringOperationValue(param.Default, param);
    if (!parsed) return fail(parsed.error());
    return std::optional<OperationValue>(std::move(*parsed));
  }
  auto coerced = coerceOperationValue(it->second, param);
  if (!coerced) return fail(coerced.error());
  return std::optional<OperationValue>(std::move(*coerced));
}

Status validateRequiredOperationParams(const OperationInputs& inputs, const CommandSpec& spec) {
  for (const auto& p : spec.Params) {
    if (!p.Required || !p.Default.empty()) continue;
    // A body template variable may arrive through the body itself; it is checked after the body.
    if (isVariable(p) && spec.RequestBody) continue;
    if (!operationParamSupplied(inputs, p)) return failf("required param {} missing", quote(p.Name));
  }
  return {};
}

Status validateOperationEnums(const OperationInputs& inputs, const CommandSpec& spec) {
  for (const auto& p : spec.Params) {
    if (p.Enum.empty() || !operationParamSupplied(inputs, p)) continue;
    auto value = operationValue(inputs, p);
    if (!value) return fail(value.error());
    // The comparison uses the text of the coerced value: a float given as 1.50 is compared as
    // "1.5". A name in Changed with neither a value nor a default is compared as an empty text.
    std::string text = *value ? operationStringValue(**value) : std::string();
    if (std::find(p.Enum.begin(), p.Enum.end(), text) == p.Enum.end())
      return failf("invalid value {} for --{}: must be one of {}", quote(text), p.Flag,
                   joinStrings(std::vector<std::string>(p.Enum.begin(), p.Enum.end()), ", "));
  }
  return {};
}

Status validateRequiredVariableParams(const http::BodyValue& body, const CommandSpec& spec) {
  // Without a request body, validateRequiredOperationParams has already checked the variables; it
  // skips them only when there is one.
  if (!spec.RequestBody) return {};
  std::vector<const ParamSpec*> required;
  for (const auto& p : spec.Params)
    if (isVariable(p) && p.Required && p.Default.empty()) required.push_back(&p);
  if (required.empty()) return {};

  const auto* raw = std::get_if<http::RawBody>(&body);
  if (!raw || raw->bytes.empty()) return failf("required body field missing: {}", required.front()->Name);
  auto doc = decodeJSON(raw->bytes);
  if (!doc) return fail(wrap(doc.error(), "validate request body"));
  std::string_view mergePath = spec.RequestBody->MergePath;
  for (const auto* p : required) {
    // The field is sought where the merge path puts it: merge path "variables" and name "id" give
    // "variables.id", and without a merge path just "id".
    std::string path = mergePath.empty() ? std::string(p->Name) : std::string(mergePath) + "." + std::string(p->Name);
    const rapidjson::Value* field = getNestedPath(*doc, path);
    if (!field || field->IsNull()) return failf("required body field missing: {}", p->Name);
  }
  return {};
}

Result<http::BodyValue> resolveOperationBody(const OperationInputs& inputs, const http::FormValues& form,
                                               const std::map<std::string, OperationValue>& variables,
                                               const CommandSpec& spec) {
  if (!form.empty()) return http::BodyValue(form);
  const auto* rb = spec.RequestBody;
  if (!rb) return http::BodyValue();
  // The template branch hands over every source at once, the variables, the set entries and the
  // file, so none of the checks below apply to it, the Required one included.
  if (!rb->Template.empty()) {
    auto bytes = buildEnvelopeBody(rb->Template, rb->MergePath, variables, inputs.Sets, inputs.SetStrs, inputs.Body,
                                   inputs.BodyGiven, inputs.SetJSONs);
    if (!bytes) return fail(bytes.error());
    return http::BodyValue(http::RawBody{std::move(*bytes)});
  }
  bool json = supportsJSONBodyBuilder(rb->MediaType);
  if (!inputs.Sets.empty() || !inputs.SetJSONs.empty() || !inputs.SetStrs.empty()) {
    if (!json)
      return failf("request body media type {} requires --file; --set and --set-str only support JSON request bodies",
                   rb->MediaType);
    // Entries given beside a file amend it; they never replace it (a PUT would wipe the rest).
    auto bytes = inputs.BodyGiven ? buildBodyOnFile(inputs.Body, inputs.Sets, inputs.SetStrs, inputs.SetJSONs)
                                  : buildBodyFromSet(inputs.Sets, inputs.SetStrs, inputs.SetJSONs);
    if (!bytes) return fail(bytes.error());
    return http::BodyValue(http::RawBody{std::move(*bytes)});
  }
  // The bytes are passed on unparsed. BodyGiven decides rather than the text, so an empty file is
  // still a body.
  if (inputs.BodyGiven) return http::BodyValue(http::RawBody{inputs.Body});
  if (rb->Required) {
    if (json) return fail("request body required: pass --file, --set, or --set-str");
    return failf("request body media type {} requires --file", rb->MediaType);
  }
  return http::BodyValue();
}

Result<ResolvedOperationRequest> resolveOperationRequest(const OperationInputs& inputs, const CommandSpec& spec,
                                                         const http::ClientOptions& client) {
  if (auto st = validateRequiredOperationParams(inputs, spec); !st) return fail(st.error());
  if (auto st = validateOperationEnums(inputs, spec); !st) return fail(st.error());

  std::string path(spec.PathTpl);
  http::FormValues query;
  std::map<std::string, std::string> headers;
  http::FormValues form;
  std::map<std::string, OperationValue> variables;

  for (const auto& p : spec.Params) {
    std::string name(p.Name);
    // Path parameters bypass operationParamSupplied: a value in Values fills the placeholder even
    // when Changed does not name it. "/pets/{id}" with 7 becomes "/pets/7"; only the first
    // occurrence is replaced.
    if (p.In == location::Path) {
      auto value = operationValue(inputs, p);
      if (!value) return fail(value.error());
      if (!*value) continue;  // without a value the placeholder stays
      std::string placeholder = "{" + name + "}";
      if (auto at = path.find(placeholder); at != std::string::npos)
        path.replace(at, placeholder.size(), escapePathSegment(operationStringValue(**value)));
      continue;
    }
    if (!operationParamSupplied(inputs, p)) continue;
    auto value = operationValue(inputs, p);
    if (!value) return fail(value.error());
    if (!*value) continue;
    if (p.In == location::Header) {
      headers[name] = operationStringValue(**value);
    } else if (p.In == location::FormData) {
      form[name] = {operationStringValue(**value)};
    } else if (p.In == location::Variable) {
      variables[name] = std::move(**value);
    } else {
      // Takes every location not matched above, not just a query one.
      setQueryValue(query, name, **value);
    }
  }
  path = withQuery(std::move(path), query);

  auto body = resolveOperationBody(inputs, form, variables, spec);
  if (!body) return fail(body.error());
  // Has to follow the body, since a required variable may come from the file or a set entry rather
  // than from its own flag.
  if (auto st = validateRequiredVariableParams(*body, spec); !st) return fail(st.error());

  // Only a monostate means no body, so an empty file still gets its Content-Type.
  bool hasBody = !std::holds_alternative<std::monostate>(*body);
  if (hasBody && spec.RequestBody && !spec.RequestBody->MediaType.empty())
    headers["Content-Type"] = std::string(spec.RequestBody->MediaType);

  ResolvedOperationRequest out{std::move(path), std::move(*body), client};
  // Replaces the given client's headers as a whole, even when no parameter set one.
  out.client.Headers = std::move(headers);
  if (!spec.Output.ResponseMediaType.empty()) out.client.Accept = std::string(spec.Output.ResponseMediaType);
  return out;
}

Result<InvokeResult> InvokeOperation(const Context& ctx, const OperationInputs& inputs,
                                     const OperationOptions& options) {
  const CommandSpec& spec = options.Spec;
  auto resolved = resolveOperationRequest(inputs, spec, options.Client);
  if (!resolved) return fail(resolved.error());
  auto& [path, body, client] = *resolved;
  // Pages, polls, retries and the repeat after a 401 all go over the first request's connection.
  client = http::withOwnTransport(std::move(client));

  // Checked first, so a dry run wins over All and Wait. The inputs have been validated by now,
  // just as for a real call.
  if (options.DryRun) {
    auto record = buildDryRunRequest(ctx, options.Host, path, body, spec, client);
    if (!record) return fail(record.error());
    return InvokeResult{{}, std::move(*record)};
  }

  // Without a pagination hint All has no effect, and the call goes on to the modes below.
  if (options.All && spec.Output.Pagination) {
    int limit = options.MaxPages == 0 ? kDefaultPageLimit : options.MaxPages;
    auto merged = PaginateAll(ctx, options.Host, spec.Method, path, body, spec.Output.ListPath, limit, client,
                              *spec.Output.Pagination, options.Progress.get());
    if (!merged) return fail(merged.error());
    return InvokeResult{std::move(*merged), nullptr};
  }

  if (options.Wait) {
    auto first = http::DoRawFull(ctx, options.Host, spec.Method, path, body, client);
    if (!first) return fail(first.error());
    std::string location = first->Header.get("Location");
    // A 202 without a Location gives nothing to poll, so it is returned as an ordinary answer, as
    // is any other status that DoRawFull hands back as a success.
    if (first->StatusCode == 202 && !location.empty()) {
      auto done = PollUntilDone(ctx, options.Host, location, first->URL, kDefaultPollLimit, client,
                                options.Progress.get());
      if (!done) return fail(done.error());
      return InvokeResult{std::move(*done), nullptr};
    }
    return InvokeResult{std::move(first->Body), nullptr, false, first->Header.get("Content-Type")};
  }

  // With Debug on, the call below holds the answer whole and returns it instead, and written stays
  // false.
  if (options.RawOutput && !client.Debug) return writeAsItArrives(ctx, options, path, body, client);

  auto answer = http::DoRawFull(ctx, options.Host, spec.Method, path, body, client);
  if (!answer) return fail(answer.error());
  return InvokeResult{std::move(answer->Body), nullptr, false, answer->Header.get("Content-Type")};
}

}  // namespace ferno::runtime
