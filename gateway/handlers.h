// Helpers shared by the route files. A check that ends a call (a body that does not parse, a record
// that is not there) throws its answer, a Reply, which Router::dispatch sends; what a handler checks
// on its own it returns.
#pragma once

#include "gateway/exchange.h"
#include "gateway/gateway.h"
#include "gateway/router.h"
#include "gateway/store.h"

#include <string>
#include <string_view>

namespace ferno::gateway {

// The JSON body of a call; an empty body reads as {}. Throws 400 for another media type or bad JSON.
Doc jsonBody(const Call& call);
// The fields of a form body; throws 400 for another media type.
std::multimap<std::string, std::string> formBody(const Call& call);
// The entry of `records` under `id`; throws 404 with `notFound` when there is none.
template <typename Map>
typename Map::iterator found(Map& records, const typename Map::key_type& id, std::string_view notFound) {
  auto it = records.find(id);
  if (it == records.end()) throw errorReply(404, notFound);
  return it;
}
// Whether an API of the classic or the OAS kind has this id.
bool apiExists(const Store& store, const std::string& apiId);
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
