/*
 * Builds the checks that a command applies to its positional arguments. Each factory returns a
 * function that answers with an empty Status to accept the arguments or with a formatted failure
 * to reject them. Bounds are copied into the function, so it stays valid after the factory
 * returns.
 */
#include "cli/args.h"

#include <algorithm>

#include "support/quote.h"

namespace ferno::cli {

ArgsValidator arbitraryArgs() {
  return [](Command&, const std::vector<std::string>&) -> Status { return {}; };
}

ArgsValidator noArgs() {
  return [](Command& cmd, const std::vector<std::string>& args) -> Status {
    // Only the first argument is named in the message, however many there are.
    if (!args.empty()) return failf("unknown command {} for {}", quote(args[0]), quote(cmd.commandPath()));
    return {};
  };
}

ArgsValidator exactArgs(std::size_t n) {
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

ArgsValidator maximumNArgs(std::size_t n) {
  return [n](Command&, const std::vector<std::string>& args) -> Status {
    if (args.size() > n) return failf("accepts at most {} arg(s), received {}", n, args.size());
    return {};
  };
}

ArgsValidator rangeArgs(std::size_t min, std::size_t max) {
  return [min, max](Command&, const std::vector<std::string>& args) -> Status {
    // Both ends are accepted: rangeArgs(1, 2) takes one or two arguments and rejects none or
    // three.
    if (args.size() < min || args.size() > max)
      return failf("accepts between {} and {} arg(s), received {}", min, max, args.size());
    return {};
  };
}

ArgsValidator onlyValidArgs() {
  return [](Command& cmd, const std::vector<std::string>& args) -> Status {
    const auto& valid = cmd.validArgs();
    // A command without a list of valid arguments accepts everything.
    if (valid.empty()) return {};
    for (const auto& arg : args) {
      // A valid entry may carry a description after a tab.
      const bool ok = std::any_of(valid.begin(), valid.end(), [&](const std::string& v) {
        // "json\tJSON output" is compared as "json"; without a tab, find gives npos and substr
        // keeps the entire entry.
        return std::string_view(v).substr(0, v.find('\t')) == arg;
      });
      if (!ok) return failf("invalid argument {} for {}", quote(arg), quote(cmd.commandPath()));
    }
    return {};
  };
}

}  // namespace ferno::cli
