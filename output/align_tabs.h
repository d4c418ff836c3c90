#pragma once
// Lines of tab-separated cells laid out in aligned columns.
#include <cstddef>
#include <string>
#include <string_view>

#include "support/error.h"
#include "support/out_stream.h"
#include "support/palette.h"

namespace ferno::output {

// Elastic-tab alignment of tab-separated lines: each tab-terminated cell is padded with blanks to the
// width of the widest cell of its column block plus `padding`; widths count code points. The last
// cell of a line is written as it is. Text after the last line break is written as it is.
std::string alignTabs(std::string_view text, std::size_t padding = 2);
// The same text written to `out` as it is laid out; fails with "write output: ..." when the stream
// goes bad.
// With a palette the first line is in its header colour (the colour takes no width).
Status writeAlignedTabs(OutStream& out, std::string_view text, std::size_t padding = 2,
                        const Palette* colour = nullptr);

}  // namespace ferno::output
