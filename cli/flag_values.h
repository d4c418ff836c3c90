#pragma once
// Reading and writing flag values as text, in the forms users know from other command-line tools:
// CSV lists, "[a,b]" list display and %g-style floats.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/error.h"

namespace ferno::cli::detail {

// One CSV record: fields split at commas, double-quoted fields may hold commas and "" for a quote.
// The empty text is the empty list.
Result<std::vector<std::string>> parseCsv(std::string_view text);

// Shortest text that reads back to the same double, with an exponent below 1e-4 and from 1e6 on:
// "0.5", "100000", "1e+06", "1e-05".
std::string formatFloat(double value);
// "[a,b]" with CSV quoting of elements that need it.
std::string formatCsvList(const std::vector<std::string>& items);

}  // namespace ferno::cli::detail
