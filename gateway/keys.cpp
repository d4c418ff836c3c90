// Keys and organisation quota keys: session records stored under their decoded ids.
#include "gateway/handlers.h"

namespace ferno::gateway {

namespace {

Doc newSession(const Value& body) {
  Doc session = literal(R"({
    "org_id": "default", "allowance": 1000, "rate": 1000, "per": 60,
    "throttle_interval": -1, "throttle_retry_limit": -1, "max_query_depth": -1, "expires": 0,
    "quota_max": -1, "quota_remaining": -1, "quota_renewal_rate": -1, "quota_renews": 0,
    "access_rights": {}, "apply_policies": [], "tags": [], "meta_data": {}, "is_inactive": false,
    "date_created": "2024-01-01T00:00:00Z", "last_updated": "1704067200"})");
  overlay(session, body);
  return session;
}

// A fresh or reset quota starts full; suppress_reset=1 keeps what the body says.
void resetQuota(Doc& session) {
  if (const Value* max = member(session, "quota_max")) setMember(session, "quota_remaining", Value(*max, session.GetAllocator()), session.GetAllocator());
}

std::optional<Reply> unknownPolicy(const HandlerContext& context, const Value& session) {
  const Value* policies = member(session, "apply_policies");
  if (policies == nullptr || !policies->IsArray()) return std::nullopt;
  for (const auto& id : policies->GetArray()) {
    if (!id.IsString() || !context.store.policies.contains(id.GetString())) {
      return errorReply(400, "Policy not found: " + (id.IsString() ? std::string(id.GetString()) : toJson(id)));
    }
  }
  return std::nullopt;
}

// With hashed=true the path names the key by its hash, as the gateway hands it out.
Records::iterator findKey(Store& store, const Call& call, const std::string& id) {
  if (!call.queryFlag("hashed")) return store.keys.find(id);
  for (auto it = store.keys.begin(); it != store.keys.end(); ++it) {
    if (keyHash(it->first) == id) return it;
  }
  return store.keys.end();
}

Reply keyAdded(const std::string& id) {
  Doc doc(rapidjson::kObjectType);
  auto& a = doc.GetAllocator();
  setString(doc, "key", id, a);
  setString(doc, "status", "ok", a);
  setString(doc, "action", "added", a);
  setString(doc, "key_hash", keyHash(id), a);
  return jsonReply(doc);
}

Reply storeKey(HandlerContext& context, const Call& call, const std::string& id) {
  auto body = jsonBody(call);
  if (!body) return body.error();
  Doc session = newSession(*body);
  if (auto problem = unknownPolicy(context, session)) return *problem;
  if (call.queryValue("suppress_reset") != "1") resetQuota(session);
  context.store.keys.insert_or_assign(id, std::move(session));
  return keyAdded(id);
}

Reply addGeneratedKey(HandlerContext& context, const Call& call) {
  auto body = jsonBody(call);
  if (!body) return body.error();
  return storeKey(context, call, stringMember(*body, "org_id", "default") + context.store.nextId("key"));
}

Reply listKeys(HandlerContext& context, const Call&) {
  std::vector<std::string> ids;
  for (const auto& [id, session] : context.store.keys) ids.push_back(id);
  return listReply("keys", ids);
}

Reply getKey(HandlerContext& context, const Call& call) {
  auto it = findKey(context.store, call, call.param("keyID"));
  if (it == context.store.keys.end()) return errorReply(404, "Key not found");
  return jsonReply(it->second);
}

Reply createCustomKey(HandlerContext& context, const Call& call) {
  const std::string& id = call.param("keyID");
  if (context.store.keys.contains(id)) return errorReply(409, "Key already exists");
  return storeKey(context, call, id);
}

Reply updateKey(HandlerContext& context, const Call& call) {
  auto it = findKey(context.store, call, call.param("keyID"));
  if (it == context.store.keys.end()) return errorReply(404, "Key not found");
  auto body = jsonBody(call);
  if (!body) return body.error();
  Doc session = newSession(*body);
  if (auto problem = unknownPolicy(context, session)) return *problem;
  if (call.queryValue("suppress_reset") != "1") resetQuota(session);
  it->second = std::move(session);
  return actionReply(it->first, "modified");
}

Reply deleteKey(HandlerContext& context, const Call& call) {
  auto it = findKey(context.store, call, call.param("keyID"));
  if (it == context.store.keys.end()) return errorReply(404, "Key not found");
  std::string id = it->first;
  context.store.keys.erase(it);
  return actionReply(id, "deleted");
}

Reply previewKey(HandlerContext& context, const Call& call) {
  auto body = jsonBody(call);
  if (!body) return body.error();
  Doc session = newSession(*body);
  if (auto problem = unknownPolicy(context, session)) return *problem;
  return jsonReply(session);
}

Reply setPoliciesToHashedKey(HandlerContext& context, const Call& call) {
  const std::string& id = call.param("keyID");
  auto it = context.store.keys.find(id);
  for (auto scan = context.store.keys.begin(); it == context.store.keys.end() && scan != context.store.keys.end(); ++scan) {
    if (keyHash(scan->first) == id) it = scan;
  }
  if (it == context.store.keys.end()) return errorReply(404, "Key not found");
  auto body = jsonBody(call);
  if (!body) return body.error();
  Doc policies(rapidjson::kObjectType);
  if (const Value* list = member(*body, "apply_policies")) setMember(policies, "apply_policies", Value(*list, policies.GetAllocator()), policies.GetAllocator());
  if (std::string single = stringMember(*body, "policy"); !single.empty()) {
    setMember(policies, "apply_policies", textList({single}, policies.GetAllocator()), policies.GetAllocator());
  }
  if (auto problem = unknownPolicy(context, policies)) return *problem;
  overlay(it->second, policies);
  return actionReply(id, "modified");
}

Reply listOrgKeys(HandlerContext& context, const Call& call) {
  std::string filter = call.queryValue("filter");
  std::vector<std::string> ids;
  for (const auto& [id, session] : context.store.orgKeys) {
    if (id.find(filter) != std::string::npos) ids.push_back(id);
  }
  return listReply("keys", ids);
}

Reply getOrgKey(HandlerContext& context, const Call& call) {
  auto it = context.store.orgKeys.find(call.param("keyID"));
  if (it == context.store.orgKeys.end()) return errorReply(404, "Org not found");
  return jsonReply(it->second);
}

Reply putOrgKey(HandlerContext& context, const Call& call, bool mustExist) {
  const std::string& id = call.param("keyID");
  auto it = context.store.orgKeys.find(id);
  if (mustExist && it == context.store.orgKeys.end()) return errorReply(404, "Org not found");
  auto body = jsonBody(call);
  if (!body) return body.error();
  Doc session = newSession(*body);
  setString(session, "org_id", id, session.GetAllocator());
  if (call.queryValue("reset_quota") == "1") resetQuota(session);
  context.store.orgKeys.insert_or_assign(id, std::move(session));
  return actionReply(id, mustExist ? "modified" : "added");
}

Reply deleteOrgKey(HandlerContext& context, const Call& call) {
  const std::string& id = call.param("keyID");
  if (context.store.orgKeys.erase(id) == 0) return errorReply(404, "Org not found");
  return actionReply(id, "deleted");
}

}  // namespace

void addKeyRoutes(Router& router) {
  router.add("GET", "/vorn/keys", listKeys);
  router.add("POST", "/vorn/keys", addGeneratedKey);
  router.add("POST", "/vorn/keys/create", addGeneratedKey);
  router.add("POST", "/vorn/keys/preview", previewKey);
  router.add("POST", "/vorn/keys/policy/{keyID}", setPoliciesToHashedKey);
  router.add("GET", "/vorn/keys/{keyID}", getKey);
  router.add("POST", "/vorn/keys/{keyID}", createCustomKey);
  router.add("PUT", "/vorn/keys/{keyID}", updateKey);
  router.add("DELETE", "/vorn/keys/{keyID}", deleteKey);

  router.add("GET", "/vorn/org/keys", listOrgKeys);
  router.add("GET", "/vorn/org/keys/{keyID}", getOrgKey);
  router.add("POST", "/vorn/org/keys/{keyID}", [](HandlerContext& c, const Call& call) { return putOrgKey(c, call, false); });
  router.add("PUT", "/vorn/org/keys/{keyID}", [](HandlerContext& c, const Call& call) { return putOrgKey(c, call, true); });
  router.add("DELETE", "/vorn/org/keys/{keyID}", deleteOrgKey);
}

}  // namespace ferno::gateway
