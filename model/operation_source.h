#pragma once
// Where the builder takes a module's operations from: what mounting reads of each (its head), and
// the full record, made when the operation's command is built.
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "model/spec.h"

namespace ferno::model {

// What mounting reads of an operation.
struct OperationHead {
  std::string_view Group{};
  std::string_view Use{};
  bool Hidden = false;
  bool Deprecated = false;
  bool HasShortcuts = false;
  std::string_view Short{};
};

// A flag whose values are the ids a list operation of the same source returns: the items of the
// list at ItemsPath of its answer (dotted member names; empty: the answer itself), each item's
// IDField (empty: the item itself), described by its DescriptionField (empty: no description).
struct IdCompletionHint {
  std::size_t List = 0;
  std::string_view ItemsPath{};
  std::string_view IDField{};
  std::string_view DescriptionField{};
};

class OperationSource {
 public:
  virtual ~OperationSource() = default;
  // The module's display name: the `service` of its catalog entries.
  virtual std::string_view service() const = 0;
  virtual std::size_t size() const = 0;
  virtual OperationHead head(std::size_t op) const = 0;
  // The record of operation `op` (a generated module makes it on each call); the pointer keeps
  // whatever its views point into alive.
  virtual std::shared_ptr<const CommandSpec> spec(std::size_t op) const = 0;
  // Where the values of flag `flag` of operation `op` come from while the shell completes; none
  // when they are not ids of a list.
  virtual std::optional<IdCompletionHint> idCompletion(std::size_t op, std::string_view flag) const {
    (void)op;
    (void)flag;
    return std::nullopt;
  }
};

}  // namespace ferno::model
