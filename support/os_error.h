#pragma once
// Errors of operating-system calls, worded as the program's library messages are: lower case,
// "<op> <path>: <reason>".
#include <string>
#include <string_view>

#include "support/error.h"

namespace ferno {

// The system's reason for errno `code`, starting in lower case ("no such file or directory").
std::string errnoText(int code);

// "<op> <path>: <reason>", for example "open /tmp/x: permission denied".
Error osError(std::string_view op, std::string_view path, int code);

}  // namespace ferno
