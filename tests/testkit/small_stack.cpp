/*
 * Runs a callable on a thread whose stack size the caller picks, and builds the nested JSON that
 * drives recursive code deep enough to matter there. The output class filters text as it arrives,
 * so only the kept characters take memory.
 */
#include "tests/testkit/small_stack.h"

#include <pthread.h>

#include <cstdlib>

namespace ferno::testkit {
namespace {

void* runBody(void* body) {
  (*static_cast<const std::function<void()>*>(body))();
  return nullptr;
}

}  // namespace

void runOnSmallStack(const std::function<void()>& body, std::size_t bytes) {
  pthread_attr_t attr;
  pthread_t thread;
  // A test that cannot make its thread cannot show anything: stop loudly.
  if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, bytes) != 0 ||
      pthread_create(&thread, &attr, runBody, const_cast<std::function<void()>*>(&body)) != 0)
    std::abort();
  pthread_attr_destroy(&attr);
  // The thread holds only a pointer to `body`, so the caller must stay here until it ends.
  pthread_join(thread, nullptr);
}

std::string nestedArrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string nestedObjects(std::size_t depth, const std::string& key) {
  std::string text;
  text.reserve(depth * (key.size() + 5));
  // Starts at 1 because the innermost object is the "{}" added below: depth 3 gives two openers,
  // "{}" and two closers. Depth must be at least 1, as `depth - 1` would wrap at 0.
  for (std::size_t i = 1; i < depth; ++i) text += "{\"" + key + "\":";
  text += "{}";
  text.append(depth - 1, '}');
  return text;
}

bool SquashedOutput::append(std::string_view text) {
  for (char c : text)
    if (c != ' ' && c != '\n') kept_.push_back(c);
  return true;
}

}  // namespace ferno::testkit
