#pragma once
// The bytes of the program's prebuilt agent catalog (catalog/prebuilt_catalog.h), in a source that
// vorn-catalog-data writes at build time.
#include <string_view>

namespace ferno::app {

std::string_view prebuiltCatalogData();

}  // namespace ferno::app
