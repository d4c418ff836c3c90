/*
 * Builds error nodes and searches their chains.
 */
#include "support/error.h"

namespace ferno {

Error::Error(std::string text) : Error(std::move(text), {}) {}

Error::Error(std::string text, std::vector<Error> causes) {
  // Filled while still mutable, then held through a pointer to const.
  auto node = std::make_shared<Node>();
  node->text = std::move(text);
  node->causes = std::move(causes);
  node_ = std::move(node);
}

Error wrap(const Error& cause, std::string_view prefix) {
  std::string text;
  text.reserve(prefix.size() + 2 + cause.text().size());
  text.append(prefix).append(": ").append(cause.text());
  // The cause is kept as a node, so is() and find() still reach it behind the new text.
  return Error(std::move(text), {cause});
}

bool is(const Error& err, const Error& sentinel) {
  return anyInChain(err, [&](const Error& e) { return e.sameAs(sentinel); });
}

}  // namespace ferno
