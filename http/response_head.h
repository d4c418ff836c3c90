#pragma once
// The head of an answer as libcurl hands it over, one line at a time: status lines (several when
// interim 1xx answers come first), header lines and the blank line that ends them.
#include <string_view>

#include "http/request.h"

namespace ferno::http {

enum class HeadLine { Status, Header, End, Other };

// Reads one line (its CR LF may still be attached) into `response`. A status line starts the header
// afresh; a line without a colon is ignored.
HeadLine readHeadLine(Response& response, std::string_view line);

}  // namespace ferno::http
