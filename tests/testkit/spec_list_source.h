#pragma once
// Operations from records written in a test, and the catalog tables made from them with the one
// entry builder.
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "catalog/catalog_command.h"
#include "catalog/catalog_tables.h"
#include "model/operation_source.h"

namespace ferno::testkit {

// The records and `service` must outlive the source and its commands.
class SpecListSource final : public model::OperationSource {
 public:
  SpecListSource(std::string_view service, std::span<const model::CommandSpec> specs)
      : service_(service), specs_(specs) {}
  std::string_view service() const override { return service_; }
  std::size_t size() const override { return specs_.size(); }
  model::OperationHead head(std::size_t op) const override {
    const model::CommandSpec& s = specs_[op];
    return {s.Group, s.Use, s.Hidden, s.Deprecated, !s.Shortcuts.empty(), s.Short};
  }
  std::shared_ptr<const model::CommandSpec> spec(std::size_t op) const override {
    return std::shared_ptr<const model::CommandSpec>(std::shared_ptr<const void>(), &specs_[op]);
  }

 private:
  std::string_view service_;
  std::span<const model::CommandSpec> specs_;
};

// The tables of the source's operations, at the paths the builder mounts them; aborts when an
// entry cannot be written (a test's own records are wrong).
inline catalog::OwnedCatalogTables operationTables(const model::OperationSource& source) {
  auto made = catalog::makeCatalogTables(catalog::operationEntries(source));
  if (!made) std::abort();
  return std::move(*made);
}

}  // namespace ferno::testkit
