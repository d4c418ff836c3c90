// OAuth clients of APIs and the tokens issued to them.
#include "gateway/handlers.h"

#include <charconv>

namespace ferno::gateway {

namespace {

// One place for this 404, since handlers both return it and throw it.
Reply clientNotFound() { return errorReply(404, "OAuth Client ID not found"); }

// Hashes the client id with a number from the "oauth-secret" counter and keeps 32 of the 64 hex
// digits. All clients share that counter, so on a new store the first secret for "c" comes from
// "c:1" and a second one from "c:2". The same calls in the same order give the same secrets.
std::string newSecret(Store& store, const std::string& clientId) {
  return sha256Hex(clientId + ":" + std::to_string(store.next("oauth-secret"))).substr(0, 32);
}

// A missing api_id and an unknown one get the same 400. The body is laid over a template with the
// expected members, then an empty client_id or secret is filled with a generated one.
Reply createClient(HandlerContext& context, const Call& call) {
  const Doc body = jsonBody(call);
  std::string apiId = stringMember(body, "api_id");
  if (apiId.empty() || !apiExists(context.store, apiId)) return errorReply(400, "API doesn't exist");
  Doc client = literal(R"({"client_id": "", "secret": "", "redirect_uri": "", "policy_id": "", "description": "", "meta_data": {}, "api_id": ""})");
  overlay(client, body);
  auto& a = client.GetAllocator();
  std::string clientId = stringMember(client, "client_id");
  if (clientId.empty()) clientId = context.store.nextId("oauth-client");
  // Clients are keyed by API and client id together, so one client id may exist under several
  // APIs. Checked before a secret is made, so a refused request uses up no secret number.
  if (context.store.oauthClients.contains({apiId, clientId})) return errorReply(409, "OAuth client already exists");
  setString(client, "client_id", clientId, a);
  if (stringMember(client, "secret").empty()) setString(client, "secret", newSecret(context.store, clientId), a);
  // Has to come before the emplace, which moves the document away.
  Reply reply = jsonReply(client);
  context.store.oauthClients.emplace(OAuthClientId{apiId, clientId}, std::move(client));
  return reply;
}

// Tells an API without clients, which gets an empty array, from an unknown API, which gets 404.
// The API is looked up only when no client was found.
Reply listClients(HandlerContext& context, const Call& call) {
  const std::string& apiId = call.param("apiID");
  Doc list(rapidjson::kArrayType);
  for (const auto& [id, client] : context.store.oauthClients) {
    // RapidJSON values live in their document's allocator and have no plain copy, so each client
    // is deep-copied into the list's own allocator.
    if (id.apiId == apiId) list.PushBack(Value(client, list.GetAllocator()), list.GetAllocator());
  }
  if (list.Empty() && !apiExists(context.store, apiId)) return errorReply(404, "API not found");
  return jsonReply(list);
}

// The client the path names; throws 404 when there is none.
Doc& findClient(HandlerContext& context, const Call& call) {
  auto it = context.store.oauthClients.find({call.param("apiID"), call.param("keyName")});
  // Router::dispatch catches the thrown Reply and sends it as the answer, so callers need no check
  // of their own. The reference returned points into the store: changes made through it are kept.
  if (it == context.store.oauthClients.end()) throw clientNotFound();
  return it->second;
}

Reply getClient(HandlerContext& context, const Call& call) { return jsonReply(findClient(context, call)); }

// Lays the body over the stored client itself rather than over a fresh template, as updatePolicy
// does for policies.
Reply updateClient(HandlerContext& context, const Call& call) {
  Doc& client = findClient(context, call);
  overlay(client, jsonBody(call));
  // The path names the client; the body cannot move it elsewhere.
  setString(client, "client_id", call.param("keyName"), client.GetAllocator());
  setString(client, "api_id", call.param("apiID"), client.GetAllocator());
  return jsonReply(client);
}

// Each call draws a new counter number, so the secret is derived from a new text. Tokens already
// issued stay in place.
Reply rotateClient(HandlerContext& context, const Call& call) {
  Doc& client = findClient(context, call);
  setString(client, "secret", newSecret(context.store, call.param("keyName")), client.GetAllocator());
  return jsonReply(client);
}

// erase reports how many entries it removed; 0 means there was no such client. The token lists are
// keyed by client id alone, without the API.
Reply deleteClient(HandlerContext& context, const Call& call) {
  if (context.store.oauthClients.erase({call.param("apiID"), call.param("keyName")}) == 0) return clientNotFound();
  context.store.tokens.erase(call.param("keyName"));
  return actionReply(call.param("keyName"), "deleted");
}

// vorn's --all sends the number of tokens already received as `page`, starting from 1, so the
// value is read as an offset into the token list; 1 and below mean the start.
Reply listTokens(HandlerContext& context, const Call& call) {
  findClient(context, call);  // 404 for an unknown client
  long long page = 1;
  if (call.hasQuery("page")) {
    std::string text = call.queryValue("page");
    // The parse must end exactly at the end of the text, so "2x", " 2" and an empty value are
    // refused, as is a number too large for long long.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), page);
    if (error != std::errc() || end != text.data() + text.size()) return errorReply(400, "page must be an integer");
  }
  // The index operator adds an empty list for a client that has no tokens yet, which then gives an
  // empty array.
  const auto& tokens = context.store.tokens[call.param("keyName")];
  // With a page size of 10 and 25 tokens, page=1 gives tokens 1 to 10, page=10 gives 11 to 20,
  // page=20 gives 21 to 25 and page=25 gives an empty array, which ends the listing.
  size_t offset = page <= 1 ? 0 : static_cast<size_t>(page);
  Doc list(rapidjson::kArrayType);
  for (size_t i = offset; i < tokens.size() && i < offset + context.settings.pageSize; ++i) {
    list.PushBack(Value(tokens[i], list.GetAllocator()), list.GetAllocator());
  }
  return jsonReply(list);
}

// The path's appID is compared with the client id. The store holds a pair of API and client once,
// so no API appears twice in the answer.
Reply apisForApp(HandlerContext& context, const Call& call) {
  std::vector<std::string> apis;
  for (const auto& [id, client] : context.store.oauthClients) {
    if (id.clientId == call.param("appID")) apis.push_back(id.apiId);
  }
  if (apis.empty()) return clientNotFound();
  Doc list(rapidjson::kArrayType);
  list.CopyFrom(textList(apis, list.GetAllocator()), list.GetAllocator());
  return jsonReply(list);
}

// The API comes from the query and the client from the path, and both must match one stored pair.
// The store is left as it is.
Reply invalidateRefresh(HandlerContext& context, const Call& call) {
  std::string apiId = call.queryValue("api_id");
  if (apiId.empty()) return errorReply(400, "missing api_id parameter");
  if (!context.store.oauthClients.contains({apiId, call.param("keyName")})) return clientNotFound();
  return actionReply(call.param("keyName"), "deleted");
}

// A purge runs as a long-running task: 202 with a Location to poll; the tokens go when it completes.
Reply purgeLapsed(HandlerContext& context, const Call& call) {
  if (call.queryValue("scope") != "lapsed") return errorReply(400, "unknown scope");
  // The function runs later, when the task completes, so it captures nothing and works on the
  // store it is handed. The text it returns reports the outcome.
  return queueTask(context, "purge", "purge queued", [](Store& store) {
    size_t purged = 0;
    for (auto& [client, tokens] : store.tokens) {
      // Compares with the fixed epoch instead of the real clock, so the outcome is repeatable. Of
      // client-2's seeded tokens, those at 7200 and 60 seconds before it go and the one 600
      // seconds after it stays. A token expiring exactly at the epoch is kept. Every token needs
      // an integer "expires" for this read.
      purged += std::erase_if(tokens, [](const Doc& token) { return token["expires"].GetInt64() < kFixedEpoch; });
    }
    return "purged " + std::to_string(purged) + " lapsed tokens";
  });
}

// A missing field gives an empty string, so callers handle missing and empty alike.
std::string field(const std::multimap<std::string, std::string>& form, const std::string& name) {
  auto it = form.find(name);
  return it == form.end() ? std::string() : it->second;
}

// A client id can be stored under several APIs, so the loop looks at all of them: one secret that
// differs ends the call with 403 before any token is erased.
Reply revokeAll(HandlerContext& context, const Call& call) {
  const auto form = formBody(call);
  std::string clientId = field(form, "client_id");
  std::string secret = field(form, "client_secret");
  if (clientId.empty() || secret.empty()) return errorReply(400, "client_id and client_secret are required");
  bool known = false;
  for (const auto& [id, client] : context.store.oauthClients) {
    if (id.clientId != clientId) continue;
    known = true;
    if (stringMember(client, "secret") != secret) return errorReply(403, "client secret is invalid");
  }
  if (!known) return clientNotFound();
  context.store.tokens.erase(clientId);
  return okReply("tokens revoked successfully");
}

// An unknown client or token gets the same success answer as a revoked one; only missing fields
// are an error.
Reply revokeOne(HandlerContext& context, const Call& call) {
  const auto form = formBody(call);
  std::string token = field(form, "token");
  std::string clientId = field(form, "client_id");
  if (token.empty() || clientId.empty()) return errorReply(400, "token and client_id are required");
  auto it = context.store.tokens.find(clientId);
  if (it != context.store.tokens.end()) {
    std::erase_if(it->second, [&](const Doc& issued) { return stringMember(issued, "code") == token; });
  }
  return okReply("token revoked successfully");
}

}  // namespace

// GET /vorn/oauth/clients/apis/x fits both the "apis/{appID}" and the "{apiID}/{keyName}"
// templates. The first wins with four literal segments against three, whatever the order of these
// lines. The names in braces must be the ones the handlers pass to call.param.
void addOAuthRoutes(Router& router) {
  router.add("POST", "/vorn/oauth/clients/create", createClient);
  router.add("GET", "/vorn/oauth/clients/apis/{appID}", apisForApp);
  router.add("GET", "/vorn/oauth/clients/{apiID}", listClients);
  router.add("GET", "/vorn/oauth/clients/{apiID}/{keyName}", getClient);
  router.add("PUT", "/vorn/oauth/clients/{apiID}/{keyName}", updateClient);
  router.add("DELETE", "/vorn/oauth/clients/{apiID}/{keyName}", deleteClient);
  router.add("PUT", "/vorn/oauth/clients/{apiID}/{keyName}/rotate", rotateClient);
  router.add("GET", "/vorn/oauth/clients/{apiID}/{keyName}/tokens", listTokens);
  router.add("DELETE", "/vorn/oauth/refresh/{keyName}", invalidateRefresh);
  router.add("DELETE", "/vorn/oauth/tokens", purgeLapsed);
  router.add("POST", "/vorn/oauth/revoke_all", revokeAll);
  router.add("POST", "/vorn/oauth/revoke", revokeOne);
}

}  // namespace ferno::gateway
