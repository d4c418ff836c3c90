/*
 * Matches a request's method and decoded path against a table of templates and runs the handler
 * that fits best. Templates and request paths are cut up by the same splitPath, so they can be
 * compared segment by segment. add also counts a template's literal segments, which dispatch uses
 * to rank the routes that fit. Placeholder segments then go into call.params, where the handler
 * finds them by name.
 */
#include "gateway/router.h"

namespace ferno::gateway {

namespace {

// At least one character is needed between the braces, so "{}" counts as literal text.
bool isPlaceholder(const std::string& part) {
  return part.size() > 2 && part.front() == '{' && part.back() == '}';
}

}  // namespace

// A trailing slash gives an empty last segment: "/vorn/keys/" becomes "vorn", "keys" and "". Both
// "/" and an empty path give a single empty segment.
std::vector<std::string> splitPath(const std::string& rawPath) {
  std::vector<std::string> segments;
  size_t start = rawPath.empty() || rawPath[0] != '/' ? 0 : 1;
  while (start <= rawPath.size()) {
    size_t slash = rawPath.find('/', start);
    if (slash == std::string::npos) slash = rawPath.size();
    segments.push_back(percentDecode(std::string_view(rawPath).substr(start, slash - start), false));
    start = slash + 1;
  }
  return segments;
}

void Router::add(std::string method, std::string pattern, Handler handler) {
  Route route{std::move(method), splitPath(pattern), 0, std::move(handler)};
  for (const auto& part : route.parts) {
    if (!isPlaceholder(part)) ++route.literals;
  }
  routes_.push_back(std::move(route));
}

Reply Router::dispatch(HandlerContext& context, Call& call) const {
  const Route* best = nullptr;
  bool pathKnown = false;
  for (const auto& route : routes_) {
    if (route.parts.size() != call.segments.size()) continue;
    bool fits = true;
    for (size_t i = 0; i < route.parts.size() && fits; ++i) {
      const auto& part = route.parts[i];
      // An empty segment never fills a placeholder, so "/vorn/keys/" does not reach
      // "/vorn/keys/{keyID}".
      fits = isPlaceholder(part) ? !call.segments[i].empty() : part == call.segments[i];
    }
    if (!fits) continue;
    // Noted before the method is compared, so a known path with the wrong method gets 405 instead
    // of 404.
    pathKnown = true;
    // Literal segments beat placeholders: POST /vorn/keys/create is not a custom key named "create".
    if (route.method == call.method && (best == nullptr || route.literals > best->literals)) best = &route;
  }
  if (best == nullptr) {
    return pathKnown ? errorReply(405, "Method not allowed") : errorReply(404, "Not found");
  }
  call.params.clear();
  for (size_t i = 0; i < best->parts.size(); ++i) {
    const auto& part = best->parts[i];
    // Strips the braces: "{keyID}" is stored as "keyID".
    if (isPlaceholder(part)) call.params[part.substr(1, part.size() - 2)] = call.segments[i];
  }
  try {
    return best->handler(context, call);
  } catch (const Reply& ended) {
    return ended;  // a check that ends the call (handlers.h)
  }
}

}  // namespace ferno::gateway
