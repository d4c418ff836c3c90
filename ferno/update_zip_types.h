#pragma once
// The file types a zip archive records for its entries.
#include <functional>
#include <map>
#include <string>

#include "support/error.h"

namespace ferno {

// The file type bits (S_IFMT) that a zip archive's central directory records for its entries made
// on a Unix system, by entry name; entries without such a record are absent.
using ZipEntryTypes = std::map<std::string, unsigned, std::less<>>;
Result<ZipEntryTypes> zipEntryTypes(const std::string& path);

}  // namespace ferno
