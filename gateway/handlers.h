// Helpers shared by the route files.
#pragma once

#include "gateway/exchange.h"
#include "gateway/gateway.h"
#include "gateway/router.h"
#include "gateway/store.h"

#include <expected>
#include <string>

namespace ferno::gateway {

// The JSON body of a call; an empty body reads as {}. Fails with 400 for another media type or bad JSON.
std::expected<Doc, Reply> jsonBody(const Call& call);
// Fails with 400 unless the body is a form; gives its fields.
std::expected<std::multimap<std::string, std::string>, Reply> formBody(const Call& call);
// Copies every member of `from` into the object `into`, replacing members of the same name.
void overlay(Doc& into, const Value& from);
// A JSON array of texts.
Value textList(const std::vector<std::string>& items, Alloc& alloc);
Reply listReply(const std::string& member, const std::vector<std::string>& items);
// Queues a long-running task of the given kind: 202 with Location /vorn/tasks/<kind>-N, to poll until
// it completes. `complete` does the work and gives the completion message.
Reply queueTask(HandlerContext& context, const std::string& kind, std::string_view accepted,
                std::function<std::string(Store&)> complete = {});

}  // namespace ferno::gateway
