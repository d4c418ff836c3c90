// Security policies, listed as a bare JSON array like the gateway does.
#include "gateway/handlers.h"

namespace ferno::gateway {

namespace {

// Lays the body over a full set of defaults, so a policy made from a short body still has the
// members clients expect. Create and update both build on it.
Doc newPolicy(const Value& body) {
  Doc policy = literal(R"({
    "_id": "", "id": "", "name": "", "org_id": "default", "active": true, "is_inactive": false,
    "rate": 1000, "per": 60, "quota_max": -1, "quota_renewal_rate": -1,
    "throttle_interval": -1, "throttle_retry_limit": -1, "max_query_depth": -1, "key_expires_in": 0,
    "hmac_enabled": false, "enable_http_signature_validation": false, "access_rights": {},
    "partitions": {"quota": false, "rate_limit": false, "complexity": false, "acl": false, "per_api": false},
    "tags": [], "meta_data": {}, "last_updated": "1704067200"})");
  overlay(policy, body);
  return policy;
}

// Deep-copies every policy into the list's allocator; an empty store gives an empty array.
Reply listPolicies(HandlerContext& context, const Call&) {
  Doc list(rapidjson::kArrayType);
  for (const auto& [id, policy] : context.store.policies) list.PushBack(Value(policy, list.GetAllocator()), list.GetAllocator());
  return jsonReply(list);
}

Reply getPolicy(HandlerContext& context, const Call& call) {
  // The result is used at once, so a missing policy has to end the call inside found.
  return jsonReply(found(context.store.policies, call.param("polID"), "Policy not found")->second);
}

// "id" comes from the body or from the "policy" counter, "_id" likewise from a counter of its own.
// The duplicate check sits between them, so a refused policy uses up no "_id" number.
Reply addPolicy(HandlerContext& context, const Call& call) {
  Doc policy = newPolicy(jsonBody(call));
  std::string id = stringMember(policy, "id");
  if (id.empty()) id = context.store.nextId("policy");
  if (context.store.policies.contains(id)) return errorReply(409, "Policy already exists");
  auto& a = policy.GetAllocator();
  setString(policy, "id", id, a);
  if (stringMember(policy, "_id").empty()) setString(policy, "_id", context.store.nextId("policy-object"), a);
  context.store.policies.emplace(id, std::move(policy));
  return actionReply(id, "added");
}

// Replaces rather than merges: the body goes over the defaults, not over the stored policy. A PUT
// to "gold" without "rate" turns its 10000 into the default 1000.
Reply updatePolicy(HandlerContext& context, const Call& call) {
  const std::string& id = call.param("polID");
  auto it = found(context.store.policies, id, "Policy not found");
  Doc policy = newPolicy(jsonBody(call));
  auto& a = policy.GetAllocator();
  // The path decides the id, whatever the body says, so the document keeps agreeing with its key
  // in the store.
  setString(policy, "id", id, a);
  // Carried over from the old document, and so read before the assignment below replaces it.
  setString(policy, "_id", stringMember(it->second, "_id"), a);
  it->second = std::move(policy);
  return actionReply(id, "modified");
}

// Only the policy goes; keys that list it under "apply_policies" are not touched.
Reply deletePolicy(HandlerContext& context, const Call& call) {
  const std::string& id = call.param("polID");
  if (context.store.policies.erase(id) == 0) return errorReply(404, "Policy not found");
  return actionReply(id, "deleted");
}

}  // namespace

void addPolicyRoutes(Router& router) {
  router.add("GET", "/vorn/policies", listPolicies);
  router.add("POST", "/vorn/policies", addPolicy);
  router.add("GET", "/vorn/policies/{polID}", getPolicy);
  router.add("PUT", "/vorn/policies/{polID}", updatePolicy);
  router.add("DELETE", "/vorn/policies/{polID}", deletePolicy);
}

}  // namespace ferno::gateway
