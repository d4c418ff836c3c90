#pragma once
// ASCII-only text helpers for protocol text (header names, media types, host names, identifiers):
// only the letters A-Z and a-z change case, every other byte stays as it is. For user text with
// Unicode rules use support/text.h.
#include <string>
#include <string_view>

namespace ferno {

constexpr char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
std::string asciiLower(std::string_view s);
std::string asciiUpper(std::string_view s);

// Equality ignoring ASCII case.
bool equalFoldAscii(std::string_view a, std::string_view b);

// A message from a library or the system ("No such file or directory") starting in lower case like
// the program's own messages; a leading acronym ("TLS ...", "SSL ...") is left alone.
std::string lowerAsciiInitial(std::string text);

// The value of a hexadecimal digit (0-9, a-f, A-F), or -1 for any other byte.
constexpr int asciiHexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// 0 to 9 only (Unicode digits: isDigit in support/text.h).
constexpr bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// JSON's white space between tokens: blank, \t, \n and \r.
constexpr bool isJSONSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// ASCII white space: blank, \t, \n, \v, \f and \r.
constexpr bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// The text without leading and trailing ASCII white space (Unicode white space: trimSpace).
std::string_view trimAsciiSpace(std::string_view s);
// The text without trailing ASCII white space.
std::string_view trimTrailingAsciiSpace(std::string_view s);

}  // namespace ferno
