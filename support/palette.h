#pragma once
// Colours for text meant for people on a terminal. Writers take a `const Palette*` that is nullptr
// when colour is off, so plain output costs one untaken branch per token and is byte for byte the
// same as without colour.
#include <string>
#include <string_view>

namespace ferno {

// SGR sequences, each undone by Reset.
struct Palette {
  std::string_view Key;      // JSON and YAML mapping keys
  std::string_view String;   // string values
  std::string_view Number;   // number values
  std::string_view Literal;  // true, false, null
  std::string_view Header;   // table header line
  std::string_view Error;    // the "Error:" label
  std::string_view Success;  // the check mark of status lines
  std::string_view Reset;
};

// `text` in the palette's `colour` (as `paint(p, &Palette::Success, "✓")`), or as it is without a
// palette.
std::string paint(const Palette* palette, std::string_view Palette::*colour, std::string_view text);

// The program's colours.
const Palette& ansiPalette();

// Whether text written to a stream is coloured, from whether the stream is a terminal and the
// environment: NO_COLOR set and not empty turns colour off; otherwise CLICOLOR_FORCE set and not "0"
// turns it on even off a terminal, and CLICOLOR=0 turns it off on one.
bool colourWanted(bool terminal);

// ansiPalette() when colourWanted(terminal), else nullptr.
const Palette* paletteFor(bool terminal);

}  // namespace ferno
