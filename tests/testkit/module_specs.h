#pragma once
// Every record of this build's module, made once, for tests that look at the whole module (the
// program makes the records of the commands it builds only).
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "generated/module_tables.h"
#include "generated/vorn_tables.h"
#include "model/spec.h"

namespace ferno::testkit {

inline std::span<const model::CommandSpec> VornSpecs() {
  static const auto all = [] {
    struct All {
      std::vector<std::shared_ptr<const model::CommandSpec>> records;
      std::vector<model::CommandSpec> specs;
    } all;
    const generated::ModuleTables& tables = generated::VornTables();
    for (std::uint32_t op = 0; op < tables.Operations.size(); ++op) {
      all.records.push_back(generated::unpack(tables, op));
      all.specs.push_back(*all.records.back());
    }
    return all;
  }();
  return all.specs;
}

}  // namespace ferno::testkit
