#pragma once
#include <string_view>

namespace ferno::http {

// The standard reason phrase of an HTTP status code ("Service Unavailable"), "" for an unknown code.
std::string_view statusText(int code);

}  // namespace ferno::http
