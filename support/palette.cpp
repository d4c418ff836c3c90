/*
 * Wraps text in ANSI colour sequences when the environment and the kind of output call for it;
 * paletteFor returns null for no colour, and paint then returns the text unchanged.
 */
#include "support/palette.h"

#include "support/env.h"

namespace ferno {

const Palette& ansiPalette() {
  static constexpr Palette p{
      .Key = "\x1b[1;34m",
      .String = "\x1b[32m",
      .Number = "\x1b[36m",
      .Literal = "\x1b[35m",
      .Header = "\x1b[1m",
      .Error = "\x1b[31m",
      .Success = "\x1b[32m",
      .Reset = "\x1b[0m",
  };
  return p;
}

bool colourWanted(bool terminal) {
  // Any non-empty value counts, even "0", and it beats CLICOLOR_FORCE.
  if (!envValue("NO_COLOR").empty()) return false;
  const std::string force = envValue("CLICOLOR_FORCE");
  if (!force.empty() && force != "0") return true;
  return terminal && envValue("CLICOLOR") != "0";
}

std::string paint(const Palette* palette, std::string_view Palette::*colour, std::string_view text) {
  if (!palette) return std::string(text);
  std::string out(palette->*colour);
  out += text;
  out += palette->Reset;
  return out;
}

const Palette* paletteFor(bool terminal) { return colourWanted(terminal) ? &ansiPalette() : nullptr; }

}  // namespace ferno
