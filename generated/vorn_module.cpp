#include "generated/vorn_module.h"

#include <memory>
#include <vector>

#include "runtime/build_flat.h"

namespace ferno::generated {

std::span<const model::CommandSpec> VornSpecs() {
  static const auto all = [] {
    struct All {
      std::vector<std::shared_ptr<const model::CommandSpec>> records;
      std::vector<model::CommandSpec> specs;
    } all;
    for (std::uint32_t op = 0; op < VornTables().Operations.size(); ++op) {
      all.records.push_back(unpack(VornTables(), op));
      all.specs.push_back(*all.records.back());
    }
    return all;
  }();
  return all.specs;
}

Status MountFlat(cli::Command& root, const std::shared_ptr<const runtime::Factory>& f) {
  return runtime::BuildFlat(root, std::make_shared<TableSource>(VornTables()),
                            f ? runtime::operationRunHooks(f) : runtime::defaultOperationRunHooks());
}

}  // namespace ferno::generated
