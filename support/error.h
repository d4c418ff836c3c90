#pragma once
// Error values in a chain: each error has its full text and may wrap causes. Errors are found in a
// chain by payload type (find<T>) or by identity (is). Cheap to copy: a shared immutable node.
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace ferno {

class Error {
 public:
  // A plain error with the given text.
  explicit Error(std::string text);
  // An error with the given full text that wraps the given causes.
  Error(std::string text, std::vector<Error> causes);

  // An error carrying a typed payload (HTTPError, FernoError, ...). `text` is the full text.
  template <class T>
  static Error typed(T payload, std::string text, std::vector<Error> causes = {}) {
    auto node = std::make_shared<Node>();
    node->text = std::move(text);
    node->causes = std::move(causes);
    node->payload = std::make_shared<const T>(std::move(payload));
    node->type = std::type_index(typeid(T));
    return Error(std::move(node));
  }

  const std::string& text() const { return node_->text; }
  const std::vector<Error>& causes() const { return node_->causes; }

  // The payload of this node only, when it is of type T.
  template <class T>
  const T* payload() const {
    if (!node_->payload || node_->type != std::type_index(typeid(T))) return nullptr;
    return static_cast<const T*>(node_->payload.get());
  }

  bool sameAs(const Error& other) const { return node_ == other.node_; }

 private:
  struct Node {
    std::string text;
    std::vector<Error> causes;
    std::shared_ptr<const void> payload;
    std::type_index type = std::type_index(typeid(void));
  };
  explicit Error(std::shared_ptr<const Node> node) : node_(std::move(node)) {}
  std::shared_ptr<const Node> node_;
};

// A value or the Error that stands in for it. Must be looked at: dropping one unread is a compile
// error, so no failure goes unnoticed.
template <class T>
class [[nodiscard]] Result : public std::expected<T, Error> {
 public:
  using std::expected<T, Error>::expected;
  Result(std::expected<T, Error> e) : std::expected<T, Error>(std::move(e)) {}
};
// Success or an Error.
using Status = Result<void>;

// prefix + ": " + cause text, keeping the cause reachable.
Error wrap(const Error& cause, std::string_view prefix);

template <class... Args>
Error errorf(fmt::format_string<Args...> format, Args&&... args) {
  return Error(fmt::format(format, std::forward<Args>(args)...));
}

// Shorthands for returning failures from functions that return Result<T> or Status.
inline std::unexpected<Error> fail(Error e) { return std::unexpected<Error>(std::move(e)); }
inline std::unexpected<Error> fail(std::string text) { return std::unexpected<Error>(Error(std::move(text))); }
template <class... Args>
std::unexpected<Error> failf(fmt::format_string<Args...> format, Args&&... args) {
  return std::unexpected<Error>(Error(fmt::format(format, std::forward<Args>(args)...)));
}

// Ends the enclosing function (which returns a Status or Result) with the failure of `expr`, a Status
// or Result; carries on when it succeeded:  VORN_TRY(hosts.Save());
#define VORN_TRY(expr)                                         \
  do {                                                         \
    if (auto&& vornTryResult_ = (expr); !vornTryResult_)       \
      return ::ferno::fail(std::move(vornTryResult_).error()); \
  } while (false)

// The same with context: the failure is wrapped as "<prefix>: <its text>" (prefix, a string, is
// only evaluated on failure), the cause still reachable:  VORN_TRY_WRAP(hosts.Save(), "save " + path);
#define VORN_TRY_WRAP(expr, prefix)                                                   \
  do {                                                                                \
    if (auto&& vornTryResult_ = (expr); !vornTryResult_)                              \
      return ::ferno::fail(::ferno::wrap(std::move(vornTryResult_).error(), (prefix))); \
  } while (false)

// Declares or assigns `lhs` from the value of `expr`, a Result, or ends the enclosing function with
// its failure:  VORN_ASSIGN_OR_RETURN(auto hosts, f.Hosts());  VORN_ASSIGN_OR_RETURN(entry, read(path));
// The _WRAP form wraps the failure as VORN_TRY_WRAP does. Each expands to several statements: not
// for the body of an unbraced if or loop.
#define VORN_ASSIGN_OR_RETURN(lhs, expr) \
  VORN_ASSIGN_OR_RETURN_(VORN_CONCAT_(vornResult_, __LINE__), lhs, expr, std::move(VORN_CONCAT_(vornResult_, __LINE__)).error())
#define VORN_ASSIGN_OR_RETURN_WRAP(lhs, expr, prefix)                 \
  VORN_ASSIGN_OR_RETURN_(VORN_CONCAT_(vornResult_, __LINE__), lhs, expr, \
                         ::ferno::wrap(std::move(VORN_CONCAT_(vornResult_, __LINE__)).error(), (prefix)))
#define VORN_ASSIGN_OR_RETURN_(result, lhs, expr, error) \
  auto result = (expr);                                  \
  if (!result) return ::ferno::fail(error);              \
  lhs = std::move(*result)
#define VORN_CONCAT_(a, b) VORN_CONCAT_INNER_(a, b)
#define VORN_CONCAT_INNER_(a, b) a##b

// Depth-first walk in wrapping order, the error itself first.
template <class Visit>
bool anyInChain(const Error& err, Visit&& visit) {
  if (visit(err)) return true;
  for (const auto& c : err.causes())
    if (anyInChain(c, visit)) return true;
  return false;
}

// The first payload of type T anywhere in the chain, or nullptr.
template <class T>
const T* find(const Error& err) {
  const T* found = nullptr;
  anyInChain(err, [&](const Error& e) {
    found = e.payload<T>();
    return found != nullptr;
  });
  return found;
}

// Whether `sentinel` (by identity) is anywhere in the chain.
bool is(const Error& err, const Error& sentinel);

}  // namespace ferno
