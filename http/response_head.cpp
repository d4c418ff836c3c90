/*
 * Parses a response head line by line into a Response and reports through HeadLine what each line
 * was. A status line clears the headers gathered so far, so when several heads arrive in a row
 * only the fields of the last one remain.
 */
#include "http/response_head.h"

#include <fmt/format.h>

#include "http/status_text.h"
#include "support/text.h"

namespace ferno::http {

HeadLine readHeadLine(Response& response, std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    response.header = Header();
    auto sp = line.find(' ');
    std::string_view rest = sp == std::string_view::npos ? std::string_view() : line.substr(sp + 1);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    std::string_view code = rest.substr(0, 3);
    int value = 0;
    // A non-digit turns the value negative and later digits keep it so: "2x0" ends at -10000.
    for (char c : code) value = c >= '0' && c <= '9' ? value * 10 + (c - '0') : -1000;
    response.statusCode = value;
    std::string_view reason = rest.size() > 3 ? trimSpace(rest.substr(3)) : std::string_view();
    response.status = fmt::format("{} {}", code, reason.empty() ? statusText(value) : reason);
    return HeadLine::Status;
  }
  if (line.empty()) return HeadLine::End;
  auto colon = line.find(':');
  if (colon == std::string_view::npos) return HeadLine::Other;
  response.header.add(trimSpace(line.substr(0, colon)), std::string(trimSpace(line.substr(colon + 1))));
  return HeadLine::Header;
}

}  // namespace ferno::http
