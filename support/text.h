#pragma once
// Small text helpers shared by the layers: durations, Unicode casing, white space, classes.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

// Compact duration form: "0s", "1.5µs", "153.247ms", "4s", "2m0s", "1h0m0s", "-1.5s". Units below
// a second (ns, µs, ms) appear only when the whole duration is below a second; from a second on the
// form is [<h>h][<m>m]<s>[.<fraction>]s with as many fractional digits as needed.
std::string formatDuration(std::chrono::nanoseconds d);

// Upper- and lower-casing by simple (one-to-one) Unicode case mapping of every code point; invalid
// UTF-8 bytes become U+FFFD. "ß" stays "ß"; "é" gives "É".
std::string toUpper(std::string_view s);
std::string toLower(std::string_view s);

// Unicode white space: ASCII \t \n \v \f \r and blank, U+0085, U+00A0 and the White_Space
// characters above Latin-1 (U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
bool isSpace(char32_t r);
// Unicode letters (general category L) and decimal digits (Nd; only 0-9 within Latin-1).
bool isLetter(char32_t r);
bool isDigit(char32_t r);
// Upper-case (general category Lu) and lower-case (Ll) letters; title-case letters are neither.
bool isUpper(char32_t r);
bool isLower(char32_t r);
// The simple (one-to-one) Unicode lower-case mapping of one code point.
char32_t toLowerRune(char32_t r);

// The text without leading and trailing Unicode white space.
std::string_view trimSpace(std::string_view s);

// The text split around runs of Unicode white space; empty for a blank text.
std::vector<std::string_view> splitFields(std::string_view s);

// The text split at every occurrence of `sep` (a non-empty separator); "" gives one empty element.
std::vector<std::string_view> splitString(std::string_view s, std::string_view sep);

// Joins the parts with `sep` between them.
std::string joinStrings(const std::vector<std::string>& parts, std::string_view sep);

// The text with every occurrence of `from` replaced by `to`, left to right; an empty `from`
// changes nothing.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

// The line, counted from 1, that holds the byte at `offset` of `text` (the last line past its end).
std::size_t lineNumberAt(std::string_view text, std::size_t offset);

}  // namespace ferno
