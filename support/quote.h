#pragma once
// Texts shown to people: quoted values in messages, lists, and outside text made safe for a terminal.
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

// Double-quoted form with backslash escapes for quotes, backslashes and non-printable characters
// (invalid UTF-8 bytes as \xNN), as messages show user values: quote("a\"b") == "\"a\\\"b\"".
std::string quote(std::string_view s);

// Whether line feeds and tabs pass through terminalSafe as they are.
enum class LineBreaks {
  Escape,  // one-line texts (a status line, a name): a line feed could forge the next line
  Keep,    // multi-line texts (messages, bodies) and table cells: line feeds, CR LF pairs and tabs stay
};

// The text as it may be written for a person on a terminal: C0 controls (ESC included), DEL and the
// C1 controls U+0080..U+009F (the 8-bit CSI included) appear as backslash escapes (\x1b, \r,
// \u009b), invalid UTF-8 bytes as \xNN; every other character, and with LineBreaks::Keep line feeds
// and tabs, stays as it is. Machine output (JSON, YAML, raw) never goes through this.
std::string terminalSafe(std::string_view s, LineBreaks lineBreaks = LineBreaks::Escape);
// The same, appended to `out`.
void appendTerminalSafe(std::string& out, std::string_view s, LineBreaks lineBreaks = LineBreaks::Escape);

// "[a b c]": list elements separated by single blanks inside square brackets.
std::string bracketList(const std::vector<std::string>& items);

}  // namespace ferno
