// Test controls under /__control/: canned replies, delays, settings, the request log and reset.
// They need no credential, so tests can steer the stand-in before and after running vorn.
#include "gateway/gateway.h"

#include <map>

namespace ferno::gateway {

namespace {

// Statuses outside the table get a generic phrase, so any code that addCanned accepts has some
// text for its default body.
std::string reasonPhrase(int status) {
  static const std::map<int, std::string> phrases{
      {200, "OK"}, {201, "Created"}, {202, "Accepted"}, {204, "No Content"}, {400, "Bad Request"},
      {401, "Unauthorized"}, {403, "Forbidden"}, {404, "Not Found"}, {409, "Conflict"},
      {429, "Too Many Requests"}, {500, "Internal Server Error"}, {502, "Bad Gateway"},
      {503, "Service Unavailable"}, {504, "Gateway Timeout"}};
  auto it = phrases.find(status);
  return it == phrases.end() ? "Injected status" : it->second;
}

// Reads the part that canned replies and delays share. It returns the error text, or nothing on
// success; without a count the default of RuleMatch stays.
std::optional<std::string> readMatch(const Value& body, RuleMatch& match) {
  match.method = stringMember(body, "method");
  match.path = stringMember(body, "path");
  if (const Value* count = member(body, "count")) {
    if (!count->IsInt() || count->GetInt() == 0) return "count must be a non-zero integer (negative: until reset)";
    match.remaining = count->GetInt();
  }
  return std::nullopt;
}

// Fills a local rule and queues it as the last step, so an error in any field leaves the gateway's
// rules as they were.
Reply addCanned(Gateway& gateway, const Value& body) {
  CannedReply canned;
  if (auto problem = readMatch(body, canned.match)) return errorReply(400, *problem);
  const Value* status = member(body, "status");
  if (status == nullptr || !status->IsInt() || status->GetInt() < 100 || status->GetInt() > 599) {
    return errorReply(400, "status must be an HTTP status code");
  }
  int code = status->GetInt();
  if (const Value* text = member(body, "body")) {
    // A JSON string is sent as raw text, which lets a test produce a body that is not JSON: "oops"
    // goes out without quotes. Other values are serialised back to JSON.
    canned.reply.body = text->IsString() ? std::string(text->GetString(), text->GetStringLength()) : toJson(*text);
  } else {
    // This assigns the whole reply, so it must come before the status, headers and cut are set, or
    // they would be lost. For 503 the default is an error reply saying "Service Unavailable".
    canned.reply = code >= 400 ? errorReply(code, reasonPhrase(code)) : okReply(reasonPhrase(code));
  }
  // Set for both branches, because a custom body brings no status and okReply is not told the
  // code, for example 202.
  canned.reply.status = code;
  canned.reply.contentType = stringMember(body, "content_type", "application/json");
  if (const Value* retryAfter = member(body, "retry_after")) {
    // Accepts a number or a string: 5 becomes "5", and a string such as an HTTP date is passed on
    // unquoted.
    canned.reply.headers.emplace_back("Retry-After",
                                      retryAfter->IsString() ? retryAfter->GetString() : toJson(*retryAfter));
  }
  if (const Value* cut = member(body, "cut_after")) {
    // IsUint turns away negative and fractional numbers before GetUint, which requires an unsigned
    // integer.
    if (!cut->IsUint()) return errorReply(400, "cut_after must be a number of bytes");
    canned.reply.cutAfter = cut->GetUint();
  }
  if (const Value* headers = member(body, "headers"); headers != nullptr && headers->IsObject()) {
    for (const auto& header : headers->GetObject()) {
      // Headers whose value is not a string are skipped without an error.
      if (header.value.IsString()) canned.reply.headers.emplace_back(header.name.GetString(), header.value.GetString());
    }
  }
  // The body moves into an immutable shared string, so copies of this reply can share one buffer
  // instead of duplicating a large text. The clear gives the moved-from string a known empty
  // state.
  canned.reply.sharedBody = std::make_shared<const std::string>(std::move(canned.reply.body));
  canned.reply.body.clear();
  gateway.canned.push_back(std::move(canned));
  return okReply("rule added");
}

Reply addDelay(Gateway& gateway, const Value& body) {
  Delay delay;
  if (auto problem = readMatch(body, delay.match)) return errorReply(400, *problem);
  const Value* ms = member(body, "ms");
  // Zero is accepted, and a missing ms is an error because a delay has no default length here.
  if (ms == nullptr || !ms->IsInt() || ms->GetInt() < 0) return errorReply(400, "ms must be a non-negative integer");
  delay.milliseconds = ms->GetInt();
  gateway.delays.push_back(delay);
  return okReply("delay added");
}

Reply settingsReply(const Settings& settings) {
  Doc doc(rapidjson::kObjectType);
  auto& a = doc.GetAllocator();
  setString(doc, "token", settings.token, a);
  Value headers(rapidjson::kArrayType);
  for (const auto& name : settings.apiKeyHeaders) headers.PushBack(str(name, a), a);
  setMember(doc, "api_key_headers", std::move(headers), a);
  setString(doc, "basic", settings.basicCredential, a);
  setMember(doc, "job_polls", Value(settings.jobPolls), a);
  setMember(doc, "page_size", Value(settings.pageSize), a);
  return jsonReply(doc);
}

Reply changeSettings(Settings& settings, const Value& body) {
  // Edits go to a copy that is assigned back at the end, so a valid token followed by a bad
  // page_size changes nothing. Fields absent from the body keep their current values.
  Settings changed = settings;
  if (const Value* token = member(body, "token")) {
    if (!token->IsString()) return errorReply(400, "token must be a string");
    changed.token = token->GetString();
  }
  if (const Value* headers = member(body, "api_key_headers")) {
    if (!headers->IsArray()) return errorReply(400, "api_key_headers must be a list of header names");
    // The given list replaces the old one rather than extending it, so an empty array removes all
    // the header names.
    changed.apiKeyHeaders.clear();
    for (const auto& name : headers->GetArray()) {
      if (!name.IsString()) return errorReply(400, "api_key_headers must be a list of header names");
      changed.apiKeyHeaders.emplace_back(name.GetString());
    }
  }
  if (const Value* basic = member(body, "basic")) {
    if (!basic->IsString()) return errorReply(400, "basic must be a \"user:password\" string");
    changed.basicCredential = basic->GetString();
  }
  // Both integer settings share one check through member pointers, which also lets the error name
  // the offending field.
  for (auto [name, field] : {std::pair{"job_polls", &Settings::jobPolls}, std::pair{"page_size", &Settings::pageSize}}) {
    if (const Value* number = member(body, name)) {
      if (!number->IsInt() || number->GetInt() < 1) return errorReply(400, std::string(name) + " must be at least 1");
      changed.*field = number->GetInt();
    }
  }
  settings = changed;
  return settingsReply(settings);
}

Reply requestLog(const std::vector<LoggedRequest>& log) {
  Doc doc(rapidjson::kObjectType);
  auto& a = doc.GetAllocator();
  Value requests(rapidjson::kArrayType);
  for (const auto& entry : log) {
    Value item(rapidjson::kObjectType);
    setString(item, "method", entry.method, a);
    setString(item, "path", entry.path, a);
    setString(item, "query", entry.query, a);
    Value headers(rapidjson::kObjectType);
    for (const auto& [name, value] : entry.headers) {
      std::string joined = value;
      // Repeated headers are folded into one member in arrival order: values "a" and "b" are shown
      // as "a, b". Without this the log would not show them as one combined value.
      if (const Value* earlier = member(headers, name)) joined = std::string(earlier->GetString()) + ", " + value;
      setString(headers, name, joined, a);
    }
    setMember(item, "headers", std::move(headers), a);
    setString(item, "body", entry.body, a);
    setMember(item, "status", Value(entry.status), a);
    requests.PushBack(std::move(item), a);
  }
  setMember(doc, "requests", std::move(requests), a);
  return jsonReply(doc);
}

// Shows the count as it stands now, so a rule added with count 3 and reported with remaining 1 has
// had two turns.
Value describeMatch(const RuleMatch& match, Alloc& a) {
  Value item(rapidjson::kObjectType);
  setString(item, "method", match.method, a);
  setString(item, "path", match.path, a);
  setMember(item, "remaining", Value(match.remaining), a);
  return item;
}

// The rules still waiting for requests, so a test can see how many turns were used.
Reply pendingRules(const Gateway& gateway) {
  Doc doc(rapidjson::kObjectType);
  auto& a = doc.GetAllocator();
  Value replies(rapidjson::kArrayType);
  for (const auto& canned : gateway.canned) {
    Value item = describeMatch(canned.match, a);
    setMember(item, "status", Value(canned.reply.status), a);
    replies.PushBack(std::move(item), a);
  }
  Value delays(rapidjson::kArrayType);
  for (const auto& delay : gateway.delays) {
    Value item = describeMatch(delay.match, a);
    setMember(item, "ms", Value(delay.milliseconds), a);
    delays.PushBack(std::move(item), a);
  }
  setMember(doc, "replies", std::move(replies), a);
  setMember(doc, "delays", std::move(delays), a);
  return jsonReply(doc);
}

}  // namespace

// Expects a path that starts with the control prefix; substr throws if the path is shorter than
// that. Handlers get an empty object when no body was sent, so a POST to config without one just
// returns the current settings.
Reply serveControl(Gateway& gateway, const Call& call) {
  std::string what = call.rawPath.substr(std::string("/__control/").size());
  Doc body(rapidjson::kObjectType);
  if (!call.body.empty()) {
    auto parsed = parseJson(call.body);
    if (!parsed || !parsed->IsObject()) return errorReply(400, "control body must be a JSON object");
    body = std::move(*parsed);
  }

  // Held until the reply is built. The helpers above touch the log, rules and settings without
  // locking, so they rely on this lock. Parsing is done before it, which keeps a large body from
  // blocking other requests.
  std::lock_guard lock(gateway.mutex);
  if (what == "ping" && call.method == "GET") return okReply("ready");
  if (what == "requests" && call.method == "GET") return requestLog(gateway.log);
  if (what == "requests" && call.method == "DELETE") {
    gateway.log.clear();
    // Clearing makes positions in the old log stale, so the generation goes up under the same
    // lock, here and in reset.
    ++gateway.logGeneration;
    return okReply("request log cleared");
  }
  // Both names lead to the same handler, so "fail" may carry a success status and "respond" an
  // error.
  if ((what == "fail" || what == "respond") && call.method == "POST") return addCanned(gateway, body);
  if (what == "delay" && call.method == "POST") return addDelay(gateway, body);
  if (what == "rules" && call.method == "GET") return pendingRules(gateway);
  if (what == "config" && call.method == "GET") return settingsReply(gateway.settings);
  if (what == "config" && call.method == "POST") return changeSettings(gateway.settings, body);
  if (what == "reset" && call.method == "POST") {
    // Goes back to the settings kept from startup, undoing changes made through config. Rules with
    // a negative count end here too, and the store is replaced whole, so data created by earlier
    // requests is gone.
    gateway.settings = gateway.startSettings;
    gateway.store = Store::seeded();
    gateway.canned.clear();
    gateway.delays.clear();
    gateway.log.clear();
    ++gateway.logGeneration;
    return okReply("reset");
  }
  // A known control called with the wrong method also ends here and gets 404 rather than 405.
  return errorReply(404, "unknown control " + call.method + " " + call.rawPath);
}

}  // namespace ferno::gateway
