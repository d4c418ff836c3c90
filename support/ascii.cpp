/*
 * The string versions apply the constexpr character helpers byte by byte, so UTF-8 sequences pass
 * through unchanged. The trim functions return views into the caller's text, which must outlive
 * them.
 */
#include "support/ascii.h"

namespace ferno {

std::string asciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = asciiLower(c);
  return out;
}

std::string asciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = asciiUpper(c);
  return out;
}

bool equalFoldAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  return true;
}

std::string lowerAsciiInitial(std::string text) {
  auto isUpper = [](char c) { return c >= 'A' && c <= 'Z'; };
  // Only a lone capital is lowered: "No such file" becomes "no such file" and "A file" becomes "a
  // file", but "TLS error" stays.
  if (!text.empty() && isUpper(text[0]) && !(text.size() > 1 && isUpper(text[1]))) text[0] = asciiLower(text[0]);
  return text;
}

std::string_view trimAsciiSpace(std::string_view s) {
  while (!s.empty() && isAsciiSpace(s.front())) s.remove_prefix(1);
  return trimTrailingAsciiSpace(s);
}

std::string_view trimTrailingAsciiSpace(std::string_view s) {
  while (!s.empty() && isAsciiSpace(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace ferno
