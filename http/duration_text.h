#pragma once
// The compact duration form of traces and retry lines: 4s, 2m0s, 153.247ms, 1.5µs, 0s.
#include <chrono>
#include <string>

namespace ferno::http {

std::string formatDuration(std::chrono::nanoseconds d);

}  // namespace ferno::http
