#pragma once
// Reading 64-bit integers, 64-bit floats and booleans from text. These are the program's only
// parsers of these kinds: flags, operation values, --set bodies, path indexes, Retry-After, tables
// and the build-time module generator all accept exactly the same texts.
#include <cstdint>
#include <limits>
#include <string_view>

#include "support/error.h"

namespace ferno {

// Why a text is not a value of the kind asked for; the payload of every parse error.
enum class ParseFailure { Syntax, Range };

// The one wording of parse errors: `parsing "x": invalid syntax`, `parsing "x": value out of
// range`. Carries the ParseFailure as its payload.
Error parseError(std::string_view text, ParseFailure why);

// A base-10 integer with an optional sign and nothing around it (no blanks, no underscores);
// leading zeros are allowed. Outside [min, max] it fails with ParseFailure::Range.
Result<std::int64_t> parseInt64(std::string_view text, std::int64_t min = std::numeric_limits<std::int64_t>::min(),
                                std::int64_t max = std::numeric_limits<std::int64_t>::max());

// Decimal or exponent notation with an optional sign, a hexadecimal mantissa with its mandatory
// binary exponent ("0x1p-2"), and the words Inf and Infinity (optional sign) and NaN in any letter
// case. Overflow fails with ParseFailure::Range; an underflow rounds towards zero.
Result<double> parseFloat64(std::string_view text);

// 1, t, T, TRUE, true, True (true) and 0, f, F, FALSE, false, False (false).
Result<bool> parseBool(std::string_view text);

}  // namespace ferno
