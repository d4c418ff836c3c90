#pragma once
// Reading and writing flag values as text, in the forms users know from other command-line tools:
// CSV lists and "[a,b]" list display.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/error.h"

namespace ferno::cli::detail {

// One CSV record: fields split at commas, double-quoted fields may hold commas and "" for a quote.
// The empty text is the empty list.
Result<std::vector<std::string>> parseCsv(std::string_view text);

// "[a,b]" with CSV quoting of elements that need it.
std::string formatCsvList(const std::vector<std::string>& items);

}  // namespace ferno::cli::detail
