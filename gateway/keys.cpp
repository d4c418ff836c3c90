// Keys and organisation quota keys: session records stored under their decoded ids.
#include "gateway/handlers.h"

namespace ferno::gateway {

namespace {

// Gives the stored form of a session: the defaults with the body's members laid over them. The
// text is parsed anew on each call, so each session owns its document. A body that is not an
// object, such as [], leaves the defaults unchanged.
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
  // With quota_max 500 and quota_remaining 20 in the body, 500 remain. The copy is made before
  // setMember, which may add a member and move the storage `max` points into.
  if (const Value* max = member(session, "quota_max")) setMember(session, "quota_remaining", Value(*max, session.GetAllocator()), session.GetAllocator());
}

// Throws 400 when the session applies a policy that is not stored.
void checkPolicies(const HandlerContext& context, const Value& session) {
  const Value* policies = member(session, "apply_policies");
  if (policies == nullptr || !policies->IsArray()) return;
  for (const auto& id : policies->GetArray()) {
    if (!id.IsString() || !context.store.policies.contains(id.GetString())) {
      throw errorReply(400, "Policy not found: " + (id.IsString() ? std::string(id.GetString()) : toJson(id)));
    }
  }
}

// The key the path names; with hashed=true it names the key by its hash, as the gateway hands it
// out. Throws 404 when there is none.
Records::iterator findKey(Store& store, const Call& call) {
  const std::string& id = call.param("keyID");
  if (!call.queryFlag("hashed")) return found(store.keys, id, "Key not found");
  for (auto it = store.keys.begin(); it != store.keys.end(); ++it) {
    if (keyHash(it->first) == id) return it;
  }
  throw errorReply(404, "Key not found");
}

// The session a call's body describes, on the defaults, its policies checked; the quota starts full
// unless suppress_reset=1.
Doc sessionOf(HandlerContext& context, const Call& call) {
  Doc session = newSession(jsonBody(call));
  checkPolicies(context, session);
  if (call.queryValue("suppress_reset") != "1") resetQuota(session);
  return session;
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
  context.store.keys.insert_or_assign(id, sessionOf(context, call));
  return keyAdded(id);
}

Reply addGeneratedKey(HandlerContext& context, const Call& call) {
  const std::string org = stringMember(jsonBody(call), "org_id", "default");
  return storeKey(context, call, org + context.store.nextId("key"));
}

Reply listKeys(HandlerContext& context, const Call&) {
  std::vector<std::string> ids;
  for (const auto& [id, session] : context.store.keys) ids.push_back(id);
  return listReply("keys", ids);
}

Reply getKey(HandlerContext& context, const Call& call) { return jsonReply(findKey(context.store, call)->second); }

Reply createCustomKey(HandlerContext& context, const Call& call) {
  const std::string& id = call.param("keyID");
  if (context.store.keys.contains(id)) return errorReply(409, "Key already exists");
  return storeKey(context, call, id);
}

Reply updateKey(HandlerContext& context, const Call& call) {
  auto it = findKey(context.store, call);
  it->second = sessionOf(context, call);
  return actionReply(it->first, "modified");
}

Reply deleteKey(HandlerContext& context, const Call& call) {
  auto it = findKey(context.store, call);
  std::string id = it->first;
  context.store.keys.erase(it);
  return actionReply(id, "deleted");
}

Reply previewKey(HandlerContext& context, const Call& call) {
  Doc session = newSession(jsonBody(call));
  checkPolicies(context, session);
  return jsonReply(session);
}

Reply setPoliciesToHashedKey(HandlerContext& context, const Call& call) {
  const std::string& id = call.param("keyID");
  auto it = context.store.keys.find(id);
  for (auto scan = context.store.keys.begin(); it == context.store.keys.end() && scan != context.store.keys.end(); ++scan) {
    if (keyHash(scan->first) == id) it = scan;
  }
  if (it == context.store.keys.end()) return errorReply(404, "Key not found");
  const Doc body = jsonBody(call);
  Doc policies(rapidjson::kObjectType);
  if (const Value* list = member(body, "apply_policies")) setMember(policies, "apply_policies", Value(*list, policies.GetAllocator()), policies.GetAllocator());
  if (std::string single = stringMember(body, "policy"); !single.empty()) {
    setMember(policies, "apply_policies", textList({single}, policies.GetAllocator()), policies.GetAllocator());
  }
  checkPolicies(context, policies);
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
  return jsonReply(found(context.store.orgKeys, call.param("keyID"), "Org not found")->second);
}

Reply putOrgKey(HandlerContext& context, const Call& call, bool mustExist) {
  const std::string& id = call.param("keyID");
  if (mustExist) found(context.store.orgKeys, id, "Org not found");
  Doc session = newSession(jsonBody(call));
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
