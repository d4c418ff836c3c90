#include "support/os_error.h"

#include <cstring>

namespace ferno {

std::string errnoText(int code) {
  std::string text = std::strerror(code);
  // Lower-case the first letter of a sentence, not of an abbreviation.
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && !(text.size() > 1 && text[1] >= 'A' && text[1] <= 'Z'))
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

Error osError(std::string_view op, std::string_view path, int code) {
  return errorf("{} {}: {}", op, path, errnoText(code));
}

}  // namespace ferno
