/*
 * Builds validators that compare the number of positional arguments with a rule and return an
 * error text when it is broken.
 */
#include "cli/args.h"

#include "support/quote.h"

namespace ferno::cli {

ArgsValidator noArgs() {
  return [](Command& cmd, const std::vector<std::string>& args) -> Status {
    // Reports only the first argument, which exists because the list isn't empty.
    if (!args.empty()) return failf("unknown command {} for {}", quote(args[0]), quote(cmd.commandPath()));
    return {};
  };
}

ArgsValidator exactArgs(std::size_t n) {
  // The count is captured by value, since the validator outlives this call.
  return [n](Command&, const std::vector<std::string>& args) -> Status {
    if (args.size() != n) return failf("accepts {} arg(s), received {}", n, args.size());
    return {};
  };
}

ArgsValidator minimumNArgs(std::size_t n) {
  return [n](Command&, const std::vector<std::string>& args) -> Status {
    if (args.size() < n) return failf("requires at least {} arg(s), only received {}", n, args.size());
    return {};
  };
}

}  // namespace ferno::cli
