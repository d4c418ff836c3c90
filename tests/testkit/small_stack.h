#pragma once
// Running code on a small stack, and the deeply nested JSON texts that tests run through it: a walk
// that recurses as deep as its input goes crashes there, as it would in a thread or on a system
// with a small stack.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "support/out_stream.h"

namespace ferno::testkit {

inline constexpr std::size_t kSmallStackBytes = std::size_t{1} << 20;

// Runs `body` on a new thread with a stack of `bytes` and waits for it to end.
void runOnSmallStack(const std::function<void()>& body, std::size_t bytes = kSmallStackBytes);

// `depth` arrays nested in each other, the innermost empty: "[[[]]]" for 3.
std::string nestedArrays(std::size_t depth);
// `depth` objects nested under the member `key`, the innermost empty: {"a":{"a":{}}} for 3.
std::string nestedObjects(std::size_t depth, const std::string& key = "a");

// A stream that keeps what is written to it without blanks and line breaks: the outline of an
// indented text whose indentation alone would take hundreds of megabytes.
class SquashedOutput : public OutStream {
 public:
  const std::string& text() const { return kept_; }

 private:
  bool append(std::string_view text) override;
  std::string kept_;
};

}  // namespace ferno::testkit
