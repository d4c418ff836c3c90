#pragma once
// SHA-256 digests computed by libcrypto, which is loaded on first use rather than at start-up: only
// the update and the skill installer hash anything.
#include <memory>
#include <string>
#include <string_view>

#include "support/error.h"

namespace ferno {

// A digest over data that arrives in pieces.
class Sha256 {
 public:
  // Fails with "load libcrypto: <reason>" when the library or one of its functions is missing.
  static Result<Sha256> create();

  Sha256(Sha256&&) noexcept;
  Sha256& operator=(Sha256&&) noexcept;
  ~Sha256();

  void update(std::string_view data);
  // The digest as 64 lower-case hex digits; "sha256: digest computation failed" when libcrypto
  // refused a step. Ends the digest: call it once.
  Result<std::string> hex();

 private:
  struct State;
  explicit Sha256(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace ferno
