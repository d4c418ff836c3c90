#pragma once
// The quick way to where the parts of a large JSON text lie (see JsonParts): one pass that checks
// the text and notes its parts, for the common text that is plainly one valid document needing
// nothing replaced.
#include <cstddef>
#include <string_view>
#include <vector>

#include "support/json_value.h"

namespace ferno {

struct JsonLayout {
  JsonParts::Kind kind = JsonParts::Kind::Other;
  std::vector<JsonParts::Span> spans;      // as JsonParts::elements()
  std::vector<JsonParts::Member> members;  // as JsonParts::members(), keys still to be filled in
  std::vector<JsonParts::Span> keys;       // each member's key, quotes included
  int maxDepth = 0;                        // the deepest nesting of objects and arrays
};

// Fills `out` and returns true when `text` is one JSON document that the decoder takes as it
// stands: valid UTF-8, every \u escape of a surrogate one of a pair, no NUL, nesting no deeper than
// `maxDepth` levels, and numbers that are plainly in range (no exponent of 100 or more, at most 200
// digits before the point). Returns false for every other text, valid or not: the decoder's own
// pass then decides. Neighbouring elements are joined into runs of up to `runBytes`.
bool quickJsonLayout(std::string_view text, int maxDepth, std::size_t runBytes, JsonLayout& out);

// The code unit of the \uXXXX escape that starts at byte `pos` of `s` (the backslash), or -1 when
// none starts there.
int jsonEscapedUnit(std::string_view s, std::size_t pos);

}  // namespace ferno
