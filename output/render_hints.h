#pragma once
// The part of an operation's output hints that rendering uses. The runtime copies these fields from
// the operation's OutputHints record; the names are the same.
#include <string>
#include <vector>

#include "support/palette.h"

namespace ferno::output {

struct RenderHints {
  std::string ListPath;                     // dotted path to the list of rows inside the response
  std::vector<std::string> DefaultColumns;  // column paths shown by the table format, in order
  std::string ResponseMediaType;            // the expected response type (not used for rendering)
  const Palette* Colour = nullptr;          // colours for a terminal; nullptr: plain text
};

}  // namespace ferno::output
