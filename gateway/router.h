// The route table: method plus path template ("/vorn/keys/{keyID}") to handler.
#pragma once

#include "gateway/exchange.h"

#include <functional>
#include <string>
#include <vector>

namespace ferno::gateway {

struct Store;
struct Settings;

// Handlers run under the gateway's lock and may change the store freely.
struct HandlerContext {
  Store& store;
  const Settings& settings;
};

using Handler = std::function<Reply(HandlerContext&, const Call&)>;

class Router {
 public:
  void add(std::string method, std::string pattern, Handler handler);
  // Fills call.params and runs the most specific matching route; 404 or 405 when none fits. A Reply
  // the handler throws is the answer.
  Reply dispatch(HandlerContext& context, Call& call) const;

 private:
  struct Route {
    std::string method;
    std::vector<std::string> parts;  // literal segments, or "{name}" placeholders
    int literals = 0;
    Handler handler;
  };
  std::vector<Route> routes_;
};

// Splits a raw path at "/" and decodes each segment on its own, so an escaped "/" stays inside.
std::vector<std::string> splitPath(const std::string& rawPath);

void addHealthRoutes(Router& router);
void addKeyRoutes(Router& router);
void addPolicyRoutes(Router& router);
void addApiRoutes(Router& router);
void addOAuthRoutes(Router& router);
void addCertRoutes(Router& router);
void addSystemRoutes(Router& router);

}  // namespace ferno::gateway
