#pragma once
// The Vorn Gateway API module's tables, generated at build time from vorn-gateway-api.json: 65
// operations in mount order (groups ascending, operations ascending by name).
#include "generated/module_tables.h"

namespace ferno::generated {

const ModuleTables& VornTables();

}  // namespace ferno::generated
