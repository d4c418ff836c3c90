// Health check, hot reload with its long-running task, cache invalidation, schema, debug and batch.
#include "gateway/handlers.h"

namespace ferno::gateway {

namespace {

// The answer is a constant: neither the store nor the request is read, and its time is the same
// instant as kFixedTime.
Reply hello(HandlerContext&, const Call&) {
  return jsonReply(literal(R"({"status": "pass", "version": "5.3.0", "description": "Vorn Gateway API",
    "details": {"redis": {"status": "pass", "componentType": "datastore", "time": "2024-01-01T00:00:00Z"}}})"));
}

Reply taskReply(int status, const std::string& task, std::string_view state, std::string_view message) {
  Doc doc(rapidjson::kObjectType);
  auto& a = doc.GetAllocator();
  setString(doc, "status", state, a);
  setString(doc, "message", message, a);
  setString(doc, "task", task, a);
  Reply reply = jsonReply(status, doc);
  // Only a 202 carries the header, so a client that follows Location stops once the task answers
  // 200. Task "reload-7" gives "/vorn/tasks/reload-7".
  if (status == 202) reply.headers.emplace_back("Location", "/vorn/tasks/" + task);
  return reply;
}

// Without block=true the reload is queued: 202 with a Location to poll until the task is done.
Reply reload(HandlerContext& context, const Call& call) {
  // A blocking reload is counted at once and makes no job. The queued one is counted by pollTask
  // when its job completes, so either way one reload adds one to the counter.
  if (call.queryFlag("block")) {
    ++context.store.reloads;
    return okReply("");
  }
  return queueTask(context, "reload", "reload queued");
}

// With jobPolls at 3, polls 1 and 2 answer 202, poll 3 does the work and answers 200, and later
// polls repeat the stored result. The job must be held by reference, or the count would be lost
// between calls.
Reply pollTask(HandlerContext& context, const Call& call) {
  const std::string& task = call.param("taskID");
  Job& job = found(context.store.jobs, task, "Task not found")->second;
  // This test comes before the increment, so a finished job's count stays at the limit and its
  // completion isn't run again.
  if (job.polls >= context.settings.jobPolls) return taskReply(200, task, "ok", job.result);
  if (++job.polls < context.settings.jobPolls) return taskReply(202, task, "pending", job.kind + " in progress");
  if (job.complete) {
    // The completion may add jobs, since std::map insertions leave `job` valid, but it must not
    // erase this job or replace the map.
    job.result = job.complete(context.store);
  } else {
    ++context.store.reloads;
    job.result = job.kind + " complete";
  }
  return taskReply(200, task, "ok", job.result);
}

Reply reloadGroup(HandlerContext& context, const Call&) {
  ++context.store.reloads;
  return okReply("");
}

Reply invalidateCache(HandlerContext& context, const Call& call) {
  // Only the API's existence is checked; nothing in the store changes.
  if (!apiExists(context.store, call.param("apiID"))) return errorReply(404, "API not found");
  return okReply("cache invalidated");
}

Reply invalidateJwks(HandlerContext& context, const Call& call) {
  if (!apiExists(context.store, call.param("apiID"))) return errorReply(404, "API not found");
  return okReply("JWK cache invalidated");
}

Reply invalidateAllJwks(HandlerContext&, const Call&) { return okReply("JWK cache invalidated for all APIs"); }

Reply schema(HandlerContext&, const Call& call) {
  std::string version = call.queryValue("oasVersion");
  // An empty version or any that begins with "3.0" gets the same schema: "3.0.3" passes, "3.1.0"
  // gives 404.
  if (!version.empty() && !version.starts_with("3.0")) {
    return errorReply(404, "Schema not found for version \"" + version + "\"");
  }
  return jsonReply(literal(R"({"status": "success", "message": "", "schema": {
    "$schema": "http://json-schema.org/draft-04/schema#", "type": "object",
    "required": ["openapi", "info", "paths", "x-vorn-api-gateway"],
    "properties": {"openapi": {"type": "string"}, "info": {"type": "object"}, "paths": {"type": "object"},
      "x-vorn-api-gateway": {"type": "object", "required": ["info", "server"]}}}})"));
}

// What the stand-in's upstream answers: the request line, echoed as JSON.
std::string echoBody(const std::string& method, const std::string& url) {
  // The result is serialised text, which both callers place in a string member, so clients must
  // parse it a second time.
  Doc doc(rapidjson::kObjectType);
  setString(doc, "method", method, doc.GetAllocator());
  setString(doc, "url", url, doc.GetAllocator());
  return toJson(doc);
}

Reply debugApi(HandlerContext&, const Call& call) {
  const Doc body = jsonBody(call);
  // `request` points into `body`, which must therefore stay alive while the members are read.
  const Value* request = member(body, "request");
  if (request == nullptr || !request->IsObject()) return errorReply(400, "request is required");
  std::string method = stringMember(*request, "method", "GET");
  std::string path = stringMember(*request, "path", "/");
  Doc doc = literal(R"({"response": {"code": 200, "headers": {"Content-Type": ["application/json"]}, "body": ""},
    "logs": [{"level": "debug", "message": "Started", "time": "2024-01-01T00:00:00Z"},
             {"level": "debug", "message": "Finished", "time": "2024-01-01T00:00:00Z"}]})");
  setString(doc["response"], "body", echoBody(method, path), doc.GetAllocator());
  return jsonReply(doc);
}

Reply batch(HandlerContext& context, const Call& call) {
  // A parameter of "orders" is compared as "/orders/", so a stored listen path matches only with
  // both slashes. Only classic APIs are searched.
  std::string listenPath = "/" + call.param("listen_path") + "/";
  bool served = false;
  for (const auto& [id, api] : context.store.classic.apis) {
    const Value* proxy = member(api, "proxy");
    served = served || (proxy != nullptr && stringMember(*proxy, "listen_path") == listenPath);
  }
  if (!served) return errorReply(404, "No API listens on " + listenPath);
  // The body is parsed after the path check, so an unknown listen path answers 404 whatever was
  // posted.
  const Doc body = jsonBody(call);
  const Value* requests = member(body, "requests");
  if (requests == nullptr || !requests->IsArray()) return errorReply(400, "requests must be a list");
  Doc list(rapidjson::kArrayType);
  auto& a = list.GetAllocator();
  for (const auto& request : requests->GetArray()) {
    // A missing method fails just its own item, with code 400 inside the list; the other requests
    // are still answered, in request order.
    std::string method = stringMember(request, "method");
    std::string url = stringMember(request, "relative_url");
    Value item(rapidjson::kObjectType);
    setString(item, "relative_url", url, a);
    setMember(item, "code", Value(method.empty() ? 400 : 200), a);
    // The literal is a temporary document with its own allocator; copying it with `a` keeps the
    // headers valid after it is destroyed.
    setMember(item, "headers", Value(literal(R"({"Content-Type": ["application/json"]})"), a), a);
    setString(item, "body", method.empty() ? R"({"error":"method is required"})" : echoBody(method, url), a);
    list.PushBack(std::move(item), a);
  }
  return jsonReply(list);
}

}  // namespace

Reply queueTask(HandlerContext& context, const std::string& kind, std::string_view accepted,
                std::function<std::string(Store&)> complete) {
  // The number comes from one counter shared by all kinds, and the kind is its prefix: "reload"
  // with 7 gives "reload-7".
  std::string task = kind + "-" + std::to_string(context.store.next("task"));
  context.store.jobs[task] = Job{kind, 0, std::move(complete)};
  return taskReply(202, task, "accepted", accepted);
}

void addHealthRoutes(Router& router) { router.add("GET", "/hello", hello); }

// The names in braces must match those the handlers pass to call.param, such as "taskID"; change
// both together.
void addSystemRoutes(Router& router) {
  router.add("GET", "/vorn/reload", reload);
  router.add("GET", "/vorn/reload/group", reloadGroup);
  router.add("GET", "/vorn/tasks/{taskID}", pollTask);
  router.add("DELETE", "/vorn/cache/{apiID}", invalidateCache);
  router.add("DELETE", "/vorn/cache/jwks", invalidateAllJwks);
  router.add("DELETE", "/vorn/cache/jwks/{apiID}", invalidateJwks);
  router.add("GET", "/vorn/schema", schema);
  router.add("POST", "/vorn/debug", debugApi);
  router.add("POST", "/{listen_path}/vorn/batch", batch);
}

}  // namespace ferno::gateway
