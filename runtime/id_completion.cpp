/*
 * Offers resource ids to a completing shell by sending a list operation to the resolved host and
 * picking the ids out of its JSON answer. completeIds fixes the deadline, loads the host's
 * options, builds the request from the command's own path flags and sends it; idsInAnswer then
 * filters the body. A failure at any of these stages gives an empty list, not an error.
 */
#include "runtime/id_completion.h"

#include <algorithm>

#include <rapidjson/document.h>

#include "http/client.h"
#include "runtime/build_cmd.h"
#include "runtime/build_supplied.h"
#include "support/json_path.h"

namespace ferno::runtime {
namespace {

// Enough for every id a person would page through after a Tab; the rest is not worth the wait.
constexpr std::size_t kMaxIds = 1000;
// 8 MiB (8,388,608 bytes), the upper bound for the answer held in memory.
constexpr std::size_t kMaxAnswerBytes = 8u << 20;
// Counted in bytes, so text outside ASCII is cut after fewer than 80 characters.
constexpr std::size_t kMaxDescriptionBytes = 80;

// Accepts "a~b" but refuses "~a" and "x=~a". The ranges are plain ASCII, so blanks, quotes, "$"
// and each byte of a non-ASCII character are refused too.
bool wordSafe(std::string_view id) {
  if (id.empty()) return false;
  // bash would put a home folder in place of a "~" at the start, or after "=" or ":".
  for (std::size_t i = id.find('~'); i != std::string_view::npos; i = id.find('~', i + 1))
    if (i == 0 || id[i - 1] == '=' || id[i - 1] == ':') return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-._~@+,/:%=^").find(c) != std::string_view::npos;
  });
}

// Takes strings and integers. Signed is tried first, so the unsigned branch serves only values
// above 9223372036854775807. Fractions, booleans and containers give "", which wordSafe then
// refuses.
std::string idText(const rapidjson::Value* v) {
  if (v == nullptr) return {};
  if (v->IsString()) return std::string(v->GetString(), v->GetStringLength());
  if (v->IsInt64()) return std::to_string(v->GetInt64());
  if (v->IsUint64()) return std::to_string(v->GetUint64());
  return {};
}

// One short line: control characters become blanks, and a cut never splits a UTF-8 sequence.
std::string descriptionText(const rapidjson::Value* v) {
  if (v == nullptr || !v->IsString()) return {};
  std::string out(v->GetString(), v->GetStringLength());
  // Also turns tabs and newlines into blanks, which keeps the tab between id and description the
  // only one in a candidate.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  if (out.size() > kMaxDescriptionBytes) {
    // Steps back while the first dropped byte continues a character. With a three-byte character
    // at 79 to 81, byte 80 is a continuation, so the cut moves to 79 and the whole character goes.
    std::size_t cut = kMaxDescriptionBytes;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

std::vector<std::string> idsInAnswer(std::string_view body, const model::IdCompletionHint& hint) {
  rapidjson::Document doc;
  doc.Parse(body.data(), body.size());
  if (doc.HasParseError()) return {};
  const rapidjson::Value* list = getNestedPath(doc, hint.ItemsPath);
  if (list == nullptr || !list->IsArray()) return {};
  std::vector<std::string> ids;
  for (const rapidjson::Value& item : list->GetArray()) {
    // Counts the ids kept, not the items looked at.
    if (ids.size() == kMaxIds) break;
    std::string id = idText(getNestedPath(item, hint.IDField));
    // Drops just this item. The check must precede the description, because the tab added below
    // would fail it.
    if (!wordSafe(id)) continue;
    if (!hint.DescriptionField.empty()) {
      if (std::string desc = descriptionText(getNestedPath(item, hint.DescriptionField)); !desc.empty())
        id += "\t" + desc;
    }
    ids.push_back(std::move(id));
  }
  return ids;
}

std::vector<std::string> completeIds(cli::Command& cmd, const OperationRunHooks& hooks, const CommandSpec& list,
                                     const model::IdCompletionHint& hint, std::chrono::nanoseconds limit) {
  // Set before the host look-up, so that the time spent there counts against `limit`.
  const Context ctx = cmd.context().withDeadline(cmd.context().now() + limit);
  const bool isPublic = list.Security != nullptr && list.Security->Public;
  auto host = hooks.loadHostOptions(cmd, list.DefaultHostname, /*allowRefresh=*/false, isPublic);
  // Applies to public lists as well: the lenient loading may succeed without a credential, but
  // then no request is sent.
  if (!host || !host->Client.Auth) return {};

  // The list's path parameters from this command's flags of the same names, when given.
  std::vector<ParamSpec> pathParams;
  for (const ParamSpec& p : list.Params)
    if (p.In == location::Path) pathParams.push_back(p);
  OperationInputs inputs;
  inputs.Values = readParamValues(cmd, pathParams);
  inputs.Changed = operationChangedFlags(cmd, pathParams);
  // Each path parameter must have been given on the command line with a non-empty value; otherwise
  // the request path could not name the right list.
  for (const ParamSpec& p : pathParams)
    if (!inputs.Changed->contains(p.Name) || operationStringValue(inputs.Values[std::string(p.Name)]).empty()) return {};

  http::ClientOptions client = std::move(host->Client);
  // Without this callback a rejected token cannot start a refresh, which would write the hosts
  // file during a Tab.
  client.RefreshAuth = nullptr;
  client.Retries = -1;
  client.Debug = false;
  client.UserAgent = cmd.root().use();
  client.MaxResponseBytes = std::min(client.MaxResponseBytes, kMaxAnswerBytes);
  auto request = resolveOperationRequest(inputs, list, client);
  if (!request) return {};

  // The request gets only what the look-up left over: with a limit of 2000 ms and 300 ms spent,
  // the timeout is 1700 ms. With nothing left, nothing is sent.
  const auto left = *ctx.deadline() - ctx.now();
  if (left <= std::chrono::nanoseconds::zero()) return {};
  request->client.Timeout = std::chrono::duration_cast<std::chrono::nanoseconds>(left);
  auto answer = http::DoRawFull(ctx, host->Host, list.Method, request->path, request->body, request->client);
  if (!answer) return {};
  return idsInAnswer(answer->Body, hint);
}

}  // namespace ferno::runtime
