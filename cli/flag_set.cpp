#include <algorithm>

#include "cli/flag_set.h"
#include "support/quote.h"

namespace ferno::cli {

FlagSet::~FlagSet() {
  for (Flag* flag : ordered_) delete flag;
}

Flag& FlagSet::define(std::unique_ptr<Flag> flag) {
  Flag* raw = flag.get();

  // A refused definition keeps the set as it was; the first refusal is the set's status.
  auto refuse = [&](Error error) -> Flag& {
    if (status_) status_ = fail(std::move(error));
    refused_.push_back(std::move(flag));
    return *raw;
  };
  if (raw->name().empty()) return refuse(Error("flag without a name"));
  if (lookup(raw->name()) != nullptr) return refuse(Error("flag redefined: " + raw->name()));
  const char shorthand = raw->shorthand();
  if (shorthand != 0) {
    if (Flag* holder = lookupShorthand(shorthand)) {
      if (!holder->builtIn_)
        return refuse(errorf("unable to redefine {} shorthand for flag {}: it's already used for {} flag",
                             quote(std::string(1, shorthand)), quote(raw->name()), quote(holder->name())));
      holder->shorthand_ = 0;
    }
  }
  // Most commands have a few flags: room for them at once spares the vector's first regrowths.
  if (ordered_.size() == ordered_.capacity()) ordered_.reserve(ordered_.empty() ? 4 : 2 * ordered_.size());
  // The set's own flags come before the built-in ones (the room made, inserting cannot fail).
  ordered_.insert(std::find_if(ordered_.begin(), ordered_.end(), [](const Flag* f) { return f->builtIn_; }),
                  flag.release());
  raw->set_ = this;
  return *raw;
}

Flag* FlagSet::lookup(std::string_view name) const {
  for (Flag* flag : ordered_)
    if (flag->name() == name) return flag;
  return nullptr;
}

// Flags without a one-letter form store 0, so without this test 0 would match the first of them.
Flag* FlagSet::lookupShorthand(char shorthand) const {
  if (shorthand == 0) return nullptr;
  for (Flag* flag : ordered_)
    if (flag->shorthand() == shorthand) return flag;
  return nullptr;
}

// An undefined name gives false, the same as a flag that wasn't given.
bool FlagSet::changed(std::string_view name) const {
  const Flag* flag = lookup(name);
  return flag && flag->changed();
}

}  // namespace ferno::cli
