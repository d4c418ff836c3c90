#pragma once
// Catalog entries made from operation records.
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "model/operation_source.h"
#include "model/spec.h"

namespace ferno::catalog {

// The entry of an operation: its names, help texts, HTTP operation, credential requirement, body,
// one flag per parameter (in spec order, with input modes for secrets) and output hints.
CatalogCommand catalogCommand(std::string_view service, std::vector<std::string> path, const model::CommandSpec& spec);

// The entries of a module's operations at the paths the builder mounts them (the group command's
// name, then the operation's), in catalog order.
std::vector<CatalogCommand> operationEntries(const model::OperationSource& source);

// The output record of an operation (list path, default columns, response media type, pagination
// and streaming hints), as the catalog entry and the dry-run record publish it.
CatalogOutput catalogOutputForSpec(const model::CommandSpec& spec);

}  // namespace ferno::catalog
