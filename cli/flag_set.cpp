#include "cli/flags.h"

#include <stdexcept>

#include "cli/flag_values.h"
#include "support/quote.h"

namespace ferno::cli {

namespace {

std::string defaultTextOf(FlagKind kind, const Flag::Value& value) {
  return std::visit(
      [&](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return v;
        } else if constexpr (std::is_same_v<T, bool>) {
          return v ? "true" : "false";
        } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, std::int64_t>) {
          return std::to_string(v);
        } else if constexpr (std::is_same_v<T, double>) {
          return detail::formatFloat(v);
        } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
          return detail::formatCsvList(v);
        } else {
          std::string out = "[";
          for (std::size_t i = 0; i < v.size(); ++i) {
            if (i > 0) out += ',';
            if constexpr (std::is_same_v<T, std::vector<bool>>)
              out += v[i] ? "true" : "false";
            else if constexpr (std::is_same_v<T, std::vector<double>>)
              out += detail::formatFloat(v[i]);
            else
              out += std::to_string(v[i]);
          }
          return out + "]";
        }
      },
      value);
  (void)kind;
}

}  // namespace

Flag& FlagSet::define(std::string name, char shorthand, FlagKind kind, std::string usage, Flag::Value def,
                      void* target) {
  if (name.empty()) throw std::invalid_argument("flag without a name");
  if (byName_.contains(name)) throw std::invalid_argument("flag redefined: " + name);
  if (shorthand != 0) {
    if (auto it = byShorthand_.find(shorthand); it != byShorthand_.end())
      throw std::invalid_argument(fmt::format("unable to redefine {} shorthand for flag {}: it's already used for {} flag",
                                              quote(std::string(1, shorthand)), quote(name),
                                              quote(it->second->name())));
  }
  auto flag = std::unique_ptr<Flag>(new Flag(std::move(name), shorthand, kind, std::move(usage)));
  flag->defaultText_ = defaultTextOf(kind, def);
  flag->defaultValue_ = def;
  flag->owned_ = std::move(def);
  if (target) {
    flag->target_ = target;
    flag->reset();  // writes the default into the bound variable
  }
  Flag* raw = flag.get();
  owned_.push_back(std::move(flag));
  ordered_.push_back(raw);
  byName_.emplace(raw->name(), raw);
  if (shorthand != 0) byShorthand_.emplace(shorthand, raw);
  return *raw;
}

// The add/bind families differ only in kind, value type and where the value lives.
#define FERNO_CLI_FLAG_KIND(Suffix, Kind, Type)                                                          \
  Flag& FlagSet::add##Suffix(std::string name, Type def, std::string usage) {                             \
    return define(std::move(name), 0, FlagKind::Kind, std::move(usage), Flag::Value(std::move(def)),      \
                  nullptr);                                                                               \
  }                                                                                                       \
  Flag& FlagSet::add##Suffix(std::string name, char shorthand, Type def, std::string usage) {             \
    return define(std::move(name), shorthand, FlagKind::Kind, std::move(usage),                           \
                  Flag::Value(std::move(def)), nullptr);                                                  \
  }                                                                                                       \
  Flag& FlagSet::bind##Suffix(Type& var, std::string name, Type def, std::string usage) {                 \
    return define(std::move(name), 0, FlagKind::Kind, std::move(usage), Flag::Value(std::move(def)),      \
                  &var);                                                                                  \
  }                                                                                                       \
  Flag& FlagSet::bind##Suffix(Type& var, std::string name, char shorthand, Type def, std::string usage) { \
    return define(std::move(name), shorthand, FlagKind::Kind, std::move(usage),                           \
                  Flag::Value(std::move(def)), &var);                                                     \
  }

FERNO_CLI_FLAG_KIND(String, String, std::string)
FERNO_CLI_FLAG_KIND(Bool, Bool, bool)
FERNO_CLI_FLAG_KIND(Int, Int, int)
FERNO_CLI_FLAG_KIND(Int64, Int64, std::int64_t)
FERNO_CLI_FLAG_KIND(Float64, Float64, double)
FERNO_CLI_FLAG_KIND(StringArray, StringArray, std::vector<std::string>)
FERNO_CLI_FLAG_KIND(StringSlice, StringSlice, std::vector<std::string>)
FERNO_CLI_FLAG_KIND(BoolSlice, BoolSlice, std::vector<bool>)
FERNO_CLI_FLAG_KIND(Int64Slice, Int64Slice, std::vector<std::int64_t>)
FERNO_CLI_FLAG_KIND(Float64Slice, Float64Slice, std::vector<double>)

#undef FERNO_CLI_FLAG_KIND

Flag* FlagSet::lookup(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

Flag* FlagSet::lookupShorthand(char shorthand) const {
  auto it = byShorthand_.find(shorthand);
  return it == byShorthand_.end() ? nullptr : it->second;
}

bool FlagSet::changed(std::string_view name) const {
  const Flag* flag = lookup(name);
  return flag && flag->changed();
}

Status FlagSet::markHidden(std::string_view name) {
  Flag* flag = lookup(name);
  if (!flag) return failf("no such flag -{}", name);
  flag->markHidden();
  return {};
}

Status FlagSet::markRequired(std::string_view name) {
  Flag* flag = lookup(name);
  if (!flag) return failf("no such flag -{}", name);
  flag->markRequired();
  return {};
}

Status FlagSet::markDeprecated(std::string_view name, std::string message) {
  Flag* flag = lookup(name);
  if (!flag) return failf("no such flag -{}", name);
  if (message.empty()) return failf("deprecated message for flag {} must be set", quote(name));
  flag->markDeprecated(std::move(message));
  return {};
}

}  // namespace ferno::cli
