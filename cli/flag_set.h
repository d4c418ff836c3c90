#pragma once
// A command's set of flags (its local and its persistent set), in definition order.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/flag.h"
#include "support/error.h"

namespace ferno::cli {

// A flag's long name and, optionally, its one-letter form: "verbose" or {"limit", 'l'}.
struct FlagName {
  FlagName(const char* name) : name(name) {}
  FlagName(std::string name, char shorthand = 0) : name(std::move(name)), shorthand(shorthand) {}
  std::string name;
  char shorthand = 0;
};

// An ordered set of flags with unique long names and unique shorthands.
class FlagSet {
 public:
  FlagSet() = default;
  ~FlagSet();
  FlagSet(const FlagSet&) = delete;
  FlagSet& operator=(const FlagSet&) = delete;

  // A flag of type T (see FlagTraits) that keeps its value itself:
  //   flags.add<int>({"limit", 'l'}, 20, "Maximum number of results");
  template <class T>
  Flag& add(FlagName name, FlagValueOf<T> def, std::string usage) {
    return define(std::make_unique<detail::FlagOf<T>>(std::move(name.name), name.shorthand, std::move(usage),
                                                      std::move(def), nullptr));
  }
  // A flag of type T whose value is written to `variable`, which is set to the default now and
  // must outlive the flag set:  flags.bind<bool>(options.Wait, "wait", false, "Wait");
  template <class T>
  Flag& bind(FlagValueOf<T>& variable, FlagName name, FlagValueOf<T> def, std::string usage) {
    return define(std::make_unique<detail::FlagOf<T>>(std::move(name.name), name.shorthand, std::move(usage),
                                                      std::move(def), &variable));
  }

  // The first definition this set refused: a flag without a name, a name defined twice, or a
  // one-letter form already taken. A refused flag still works on its own but is not part of the
  // set (lookup does not find it, parsing does not see it).
  Status status() const { return status_; }

  // The flag with this long name, or nullptr.
  Flag* lookup(std::string_view name) const;
  // The flag with this one-letter form, or nullptr.
  Flag* lookupShorthand(char shorthand) const;
  bool has(std::string_view name) const { return lookup(name) != nullptr; }
  // Whether the named flag exists and was given.
  bool changed(std::string_view name) const;

  // Flags in definition order.
  const std::vector<Flag*>& all() const { return ordered_; }
  bool empty() const { return ordered_.empty(); }

 private:
  Flag& define(std::unique_ptr<Flag> flag);

  // The set's flags, which it owns; looked up by a scan, which for the few dozen flags a command has
  // costs less than building hash tables for every command of a run. One vector, as every command
  // of a run has a set (measured: 2,000 of the 420,000 instructions of `vorn --version`).
  std::vector<Flag*> ordered_;
  std::vector<std::unique_ptr<Flag>> refused_;  // kept alive for whoever holds them
  Status status_;
  friend class Flag;  // markBuiltIn() moves the flag behind the set's own flags
};

}  // namespace ferno::cli
