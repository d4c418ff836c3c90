// API definitions: classic ones, OAS ones and MCP proxies, with their version sets.
#include "gateway/handlers.h"

namespace ferno::gateway {

namespace {

// What differs between the three kinds of API definition.
struct ApiKind {
  // A pointer to member, so one constant can pick the right catalog out of whatever Store the
  // request's context holds.
  ApiCatalog Store::*catalog;
  bool oasShaped;  // the id lives in x-vorn-api-gateway.info.id rather than api_id
  const char* notFound;
};

constexpr ApiKind kClassic{&Store::classic, false, "API not found"};
constexpr ApiKind kOas{&Store::oas, true, "API not found"};
constexpr ApiKind kMcp{&Store::mcps, true, "MCP not found"};

const char* kExtension = "x-vorn-api-gateway";

// Returns the named member as an object, replacing an absent or non-object value with an empty
// one. The reference points into the parent's member storage, so adding members to that parent can
// invalidate it.
Value& objectMember(Value& parent, const char* name, Alloc& alloc) {
  Value* found = member(parent, name);
  if (found == nullptr || !found->IsObject()) {
    setMember(parent, name, Value(rapidjson::kObjectType), alloc);
    found = member(parent, name);
  }
  return *found;
}

// An empty result means the definition carries no id, which createApi takes as the cue to generate
// one.
std::string apiId(const ApiKind& kind, const Value& api) {
  if (!kind.oasShaped) return stringMember(api, "api_id");
  const Value* extension = member(api, kExtension);
  const Value* info = extension ? member(*extension, "info") : nullptr;
  return info ? stringMember(*info, "id") : "";
}

// An OAS title comes from the document's top-level "info", not from the "info" inside the
// extension, where the id is kept.
std::string apiName(const ApiKind& kind, const Value& api) {
  if (!kind.oasShaped) return stringMember(api, "name");
  const Value* info = member(api, "info");
  return info ? stringMember(*info, "title") : "";
}

// Gives the definition its id, and an OAS document the gateway extension it needs to be served.
void stampId(const ApiKind& kind, Doc& api, const std::string& id, Store& store) {
  auto& a = api.GetAllocator();
  if (!kind.oasShaped) {
    setString(api, "api_id", id, a);
    // This second identifier is generated when missing, so a caller that replaces a stored
    // definition has to carry the old value over first.
    if (stringMember(api, "id").empty()) setString(api, "id", store.nextId("api-object"), a);
    return;
  }
  Value& extension = objectMember(api, kExtension, a);
  Value& info = objectMember(extension, "info", a);
  setString(info, "id", id, a);
  if (stringMember(info, "name").empty()) setString(info, "name", apiName(kind, api).empty() ? id : apiName(kind, api), a);
  if (member(info, "state") == nullptr) setMember(info, "state", Value(literal(R"({"active": true})"), a), a);
  // Adding "server" can move the extension's members, so the info reference must not be used from
  // here on. With id "abc" the default listen path becomes "/abc/".
  Value& server = objectMember(extension, "server", a);
  if (member(server, "listenPath") == nullptr) {
    Value listenPath(rapidjson::kObjectType);
    setString(listenPath, "value", "/" + id + "/", a);
    setMember(server, "listenPath", std::move(listenPath), a);
  }
}

// mode=public leaves out the gateway's own extension.
Value publicView(const Call& call, const Value& api, Alloc& alloc) {
  // Works on a deep copy in the reply's allocator, so removing the extension leaves the stored
  // definition whole.
  Value copy(api, alloc);
  if (call.queryValue("mode") == "public" && copy.IsObject()) copy.RemoveMember(kExtension);
  return copy;
}

// Testing for presence as well as value means that "mode=" with nothing after it is refused, while
// a missing mode passes. An empty optional tells the caller to go on.
std::optional<Reply> badMode(const Call& call) {
  if (call.hasQuery("mode") && call.queryValue("mode") != "public") return errorReply(400, "mode must be \"public\"");
  return std::nullopt;
}

Reply listApis(const ApiKind& kind, HandlerContext& context, const Call& call) {
  if (auto problem = badMode(call)) return *problem;
  Doc list(rapidjson::kArrayType);
  for (const auto& [id, api] : (context.store.*kind.catalog).apis) {
    list.PushBack(publicView(call, api, list.GetAllocator()), list.GetAllocator());
  }
  return jsonReply(list);
}

Reply getApi(const ApiKind& kind, HandlerContext& context, const Call& call) {
  if (auto problem = badMode(call)) return *problem;
  auto it = found((context.store.*kind.catalog).apis, call.param("apiID"), kind.notFound);
  Doc doc;
  doc.CopyFrom(publicView(call, it->second, doc.GetAllocator()), doc.GetAllocator());
  return jsonReply(doc);
}

// base_api_id and new_version_name make the new API a version of an existing one.
std::optional<Reply> joinVersionSet(ApiCatalog& catalog, const Call& call, const std::string& id) {
  std::string base = call.queryValue("base_api_id");
  if (base.empty()) return std::nullopt;
  if (!catalog.apis.contains(base)) return errorReply(404, "Base API not found");
  std::string name = call.queryValue("new_version_name");
  if (name.empty()) return errorReply(400, "new_version_name is required when base_api_id is set");
  // Indexing the map creates an empty set, so it has to follow both error checks, or a refused
  // request would leave one behind.
  VersionSet& set = catalog.versionSets[base];
  // A new set starts with the base API as its first version. Once the set has versions,
  // base_api_version_name is ignored.
  if (set.versions.empty()) {
    std::string baseName = call.queryValue("base_api_version_name");
    if (baseName.empty()) baseName = "Default";
    set = VersionSet{baseName, {{baseName, base}}};
  }
  set.versions.emplace_back(name, id);
  if (call.queryFlag("set_default")) set.defaultVersion = name;
  return std::nullopt;
}

Reply createApi(const ApiKind& kind, HandlerContext& context, const Call& call) {
  Doc body = jsonBody(call);
  if (!body.IsObject()) return errorReply(400, "API definition must be a JSON object");
  ApiCatalog& catalog = context.store.*kind.catalog;
  std::string id = apiId(kind, body);
  if (id.empty()) id = context.store.nextId("api");
  if (catalog.apis.contains(id)) return errorReply(409, "API with this ID already exists");
  if (auto problem = joinVersionSet(catalog, call, id)) return *problem;
  stampId(kind, body, id, context.store);
  catalog.apis.emplace(id, std::move(body));
  return actionReply(id, "added");
}

Reply updateApi(const ApiKind& kind, HandlerContext& context, const Call& call, bool merge) {
  auto it = found((context.store.*kind.catalog).apis, call.param("apiID"), kind.notFound);
  Doc body = jsonBody(call);
  if (!body.IsObject()) return errorReply(400, "API definition must be a JSON object");
  if (merge) {
    overlay(it->second, body);
  } else {
    if (!kind.oasShaped) setString(body, "id", stringMember(it->second, "id"), body.GetAllocator());
    it->second = std::move(body);
  }
  stampId(kind, it->second, it->first, context.store);
  return actionReply(it->first, "modified");
}

Reply deleteApi(const ApiKind& kind, HandlerContext& context, const Call& call) {
  ApiCatalog& catalog = context.store.*kind.catalog;
  const std::string& id = call.param("apiID");
  if (!catalog.apis.contains(id)) return errorReply(404, kind.notFound);
  catalog.forget(id);
  return actionReply(id, "deleted");
}

Reply listVersions(const ApiKind& kind, HandlerContext& context, const Call& call) {
  const ApiCatalog& catalog = context.store.*kind.catalog;
  const std::string& id = call.param("apiID");
  if (!catalog.apis.contains(id)) return errorReply(404, kind.notFound);
  VersionSet single{"", {{"", id}}};
  const VersionSet* set = catalog.versionSetOf(id);
  if (set == nullptr) set = &single;
  Doc doc(rapidjson::kObjectType);
  auto& a = doc.GetAllocator();
  Value apis(rapidjson::kArrayType);
  for (const auto& [versionName, versionId] : set->versions) {
    auto found = catalog.apis.find(versionId);
    if (found == catalog.apis.end()) continue;
    Value item(rapidjson::kObjectType);
    setString(item, "name", apiName(kind, found->second), a);
    setString(item, "id", versionId, a);
    setString(item, "expirationDate", kind.oasShaped ? "" : stringMember(found->second, "expiration"), a);
    const Value* internal = member(found->second, "internal");
    setMember(item, "internal", Value(internal != nullptr && internal->IsBool() && internal->GetBool()), a);
    setMember(item, "isDefaultVersion", Value(versionName == set->defaultVersion), a);
    setString(item, "versionName", versionName, a);
    apis.PushBack(std::move(item), a);
  }
  setMember(doc, "apis", std::move(apis), a);
  setString(doc, "status", "success", a);
  return jsonReply(doc);
}

Reply exportOne(HandlerContext& context, const Call& call) {
  Reply reply = getApi(kOas, context, call);
  if (reply.status != 200) return reply;
  reply.contentType = "application/octet-stream";
  reply.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + call.param("apiID") + ".json\"");
  return reply;
}

Reply exportAll(HandlerContext& context, const Call& call) {
  Reply reply = listApis(kOas, context, call);
  if (reply.status != 200) return reply;
  reply.contentType = "application/octet-stream";
  reply.headers.emplace_back("Content-Disposition", "attachment; filename=\"apis.json\"");
  return reply;
}

// Binds a handler that takes the API kind to one that the router can hold.
template <typename F>
Handler forKind(const ApiKind& kind, F handler) {
  return [&kind, handler](HandlerContext& context, const Call& call) { return handler(kind, context, call); };
}

void addCrud(Router& router, const ApiKind& kind, const std::string& base) {
  router.add("GET", base, forKind(kind, listApis));
  router.add("POST", base, forKind(kind, createApi));
  router.add("GET", base + "/{apiID}", forKind(kind, getApi));
  router.add("PUT", base + "/{apiID}", forKind(kind, [](const ApiKind& k, HandlerContext& c, const Call& call) {
               return updateApi(k, c, call, false);
             }));
  router.add("DELETE", base + "/{apiID}", forKind(kind, deleteApi));
}

}  // namespace

void addApiRoutes(Router& router) {
  addCrud(router, kClassic, "/vorn/apis");
  router.add("GET", "/vorn/apis/{apiID}/versions", forKind(kClassic, listVersions));

  addCrud(router, kOas, "/vorn/apis/oas");
  router.add("POST", "/vorn/apis/oas/import", forKind(kOas, createApi));
  router.add("PATCH", "/vorn/apis/oas/{apiID}", forKind(kOas, [](const ApiKind& k, HandlerContext& c, const Call& call) {
               return updateApi(k, c, call, true);
             }));
  router.add("GET", "/vorn/apis/oas/{apiID}/versions", forKind(kOas, listVersions));
  router.add("GET", "/vorn/apis/oas/{apiID}/export", exportOne);
  router.add("GET", "/vorn/apis/oas/export", exportAll);

  addCrud(router, kMcp, "/vorn/mcps");
}

}  // namespace ferno::gateway
