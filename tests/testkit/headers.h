#pragma once
// HTTP header lists as tests see them: names in the case they were sent, looked up without case.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ferno::testkit {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Header names compare without regard to ASCII case.
bool sameHeaderName(std::string_view a, std::string_view b);

// The first value of the header, or "" when absent.
std::string headerValue(const Headers& headers, std::string_view name);
bool hasHeader(const Headers& headers, std::string_view name);

}  // namespace ferno::testkit
