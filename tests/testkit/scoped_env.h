#pragma once
// Environment variables changed for a test and put back as they were at the end, so that tests
// never touch the real home or configuration.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ferno::testkit {

class ScopedEnv {
 public:
  ScopedEnv() = default;
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  void set(const std::string& name, const std::string& value);
  void unset(const std::string& name);

 private:
  void remember(const std::string& name);
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace ferno::testkit
