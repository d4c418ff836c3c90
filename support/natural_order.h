#pragma once
// Natural order of texts such as mapping keys: item2 before item10.
#include <string_view>

namespace ferno {

// Code points compare one by one, except that runs of digits compare by numeric value
// (item2 < item10) and, where a letter meets a non-letter, the letter sorts first unless the
// characters before were digits.
bool naturalLess(std::string_view a, std::string_view b);

}  // namespace ferno
