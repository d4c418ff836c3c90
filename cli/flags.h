#pragma once
// Command-line flags: one Flag per option, grouped in FlagSets (a command's local and persistent
// sets). A flag keeps its value either in itself or in a variable the caller binds it to; the flag
// type (FlagTraits) says how its texts read and show.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/error.h"

namespace ferno::cli {

class Command;
class FlagSet;

enum class FlagKind {
  String,        // text
  Bool,          // --x, --x=true|false
  Int,           // int
  Int64,         // 64-bit integer
  Float64,       // 64-bit float
  StringArray,   // list of text, one element per occurrence, commas kept
  StringSlice,   // list of text, each occurrence split at commas (CSV quoting honoured)
  BoolSlice,     // list of bools, comma-separated
  Int64Slice,    // list of 64-bit integers, comma-separated
  Float64Slice,  // list of 64-bit floats, comma-separated
};

// The type name shown in help: string, bool, int, int64, float64, stringArray, strings, bools,
// int64Slice, float64Slice.
std::string_view flagTypeName(FlagKind kind);

// Candidate values for a flag (or a command's positional arguments) while the shell completes.
// `args` are the positional arguments typed so far, `toComplete` the partial word. A candidate may
// carry a description after a tab ("json\tJSON output").
using CompletionFunc = std::function<std::vector<std::string>(
    Command& cmd, const std::vector<std::string>& args, std::string_view toComplete)>;

// The flag type of a list of texts with one element per occurrence, commas kept (a repeatable
// --set). Its value is a std::vector<std::string>, as is the comma-separated list's.
struct StringArray {};

// What a flag type T means: `Value`, the C++ type of the value; `kind`; `parse`, one command-line
// text to a value (for a list kind, the elements one occurrence adds); `format`, a value as help
// shows it ("table", "false", "0.5", "[a,b]"). Defined for std::string, bool, int, std::int64_t,
// double, std::vector of std::string (comma-separated), bool, std::int64_t and double, and
// StringArray.
template <class T>
struct FlagTraits;

template <>
struct FlagTraits<std::string> {
  using Value = std::string;
  static constexpr FlagKind kind = FlagKind::String;
  static Result<Value> parse(std::string_view text);
  static std::string format(const Value& value);
};
template <>
struct FlagTraits<bool> {
  using Value = bool;
  static constexpr FlagKind kind = FlagKind::Bool;
  static Result<Value> parse(std::string_view text);
  static std::string format(const Value& value);
};
template <>
struct FlagTraits<int> {
  using Value = int;
  static constexpr FlagKind kind = FlagKind::Int;
  static Result<Value> parse(std::string_view text);
  static std::string format(const Value& value);
};
template <>
struct FlagTraits<std::int64_t> {
  using Value = std::int64_t;
  static constexpr FlagKind kind = FlagKind::Int64;
  static Result<Value> parse(std::string_view text);
  static std::string format(const Value& value);
};
template <>
struct FlagTraits<double> {
  using Value = double;
  static constexpr FlagKind kind = FlagKind::Float64;
  static Result<Value> parse(std::string_view text);
  static std::string format(const Value& value);
};
template <>
struct FlagTraits<StringArray> {
  using Value = std::vector<std::string>;
  static constexpr FlagKind kind = FlagKind::StringArray;
  static Result<Value> parse(std::string_view text);
  static std::string format(const Value& value);
};
template <>
struct FlagTraits<std::vector<std::string>> {
  using Value = std::vector<std::string>;
  static constexpr FlagKind kind = FlagKind::StringSlice;
  static Result<Value> parse(std::string_view text);
  static std::string format(const Value& value);
};
template <>
struct FlagTraits<std::vector<bool>> {
  using Value = std::vector<bool>;
  static constexpr FlagKind kind = FlagKind::BoolSlice;
  static Result<Value> parse(std::string_view text);
  static std::string format(const Value& value);
};
template <>
struct FlagTraits<std::vector<std::int64_t>> {
  using Value = std::vector<std::int64_t>;
  static constexpr FlagKind kind = FlagKind::Int64Slice;
  static Result<Value> parse(std::string_view text);
  static std::string format(const Value& value);
};
template <>
struct FlagTraits<std::vector<double>> {
  using Value = std::vector<double>;
  static constexpr FlagKind kind = FlagKind::Float64Slice;
  static Result<Value> parse(std::string_view text);
  static std::string format(const Value& value);
};

// The C++ type of the value of a flag of type T.
template <class T>
using FlagValueOf = typename FlagTraits<T>::Value;

constexpr bool isListKind(FlagKind kind) {
  return kind == FlagKind::StringArray || kind == FlagKind::StringSlice || kind == FlagKind::BoolSlice ||
         kind == FlagKind::Int64Slice || kind == FlagKind::Float64Slice;
}

namespace detail {

// Where a flag keeps its value: in the slot itself, or in a variable the caller bound it to.
class FlagSlot {
 public:
  virtual ~FlagSlot() = default;
  // Lists: `append` adds the parsed elements instead of replacing the list.
  virtual Status set(std::string_view text, bool append) = 0;
  virtual std::string text() const = 0;
  virtual std::string defaultText() const = 0;
  virtual void reset() = 0;
};

template <class V>
class FlagValueSlot : public FlagSlot {
 public:
  const V& value() const { return *target_; }

 protected:
  FlagValueSlot(V def, V* target) : def_(std::move(def)), target_(target ? target : &own_) { *target_ = def_; }
  V def_;
  V own_{};
  V* target_;
};

template <class T>
class TypedFlagSlot final : public FlagValueSlot<FlagValueOf<T>> {
  using Traits = FlagTraits<T>;
  using Base = FlagValueSlot<FlagValueOf<T>>;

 public:
  TypedFlagSlot(FlagValueOf<T> def, FlagValueOf<T>* target) : Base(std::move(def), target) {}

  Status set(std::string_view text, bool append) override {
    auto parsed = Traits::parse(text);
    if (!parsed) return fail(parsed.error());
    auto& value = *this->target_;
    if constexpr (isListKind(Traits::kind)) {
      if (!append) value.clear();
      value.insert(value.end(), parsed->begin(), parsed->end());
    } else {
      value = std::move(*parsed);
    }
    return {};
  }
  std::string text() const override { return Traits::format(*this->target_); }
  std::string defaultText() const override { return Traits::format(this->def_); }
  void reset() override { *this->target_ = this->def_; }
};

// Asking a flag for a value of another type is a programming error: std::logic_error.
[[noreturn]] void throwWrongFlagType(std::string_view name, FlagKind kind, FlagKind asked);

template <class T>
class FlagOf;

}  // namespace detail

class Flag {
 public:
  virtual ~Flag() = default;
  Flag(const Flag&) = delete;
  Flag& operator=(const Flag&) = delete;

  const std::string& name() const { return name_; }
  char shorthand() const { return shorthand_; }  // 0 when the flag has no one-letter form
  const std::string& usage() const { return usage_; }
  FlagKind kind() const { return kind_; }
  std::string_view typeName() const { return flagTypeName(kind_); }
  bool isBool() const { return kind_ == FlagKind::Bool; }
  bool isList() const { return isListKind(kind_); }

  // Whether the flag was given on the command line (or set with set()).
  bool changed() const { return changed_; }
  // The default as text: "table", "false", "0", "[]", "[a,b]".
  std::string defaultText() const { return slot_->defaultText(); }
  // The current value as text, in the same form as defaultText().
  std::string valueText() const { return slot_->text(); }

  // The current value; T is the flag type or one with the same value type (value<std::vector<
  // std::string>>() reads both lists of texts). Another type throws std::logic_error.
  template <class T>
  const FlagValueOf<T>& value() const {
    const auto* slot = dynamic_cast<const detail::FlagValueSlot<FlagValueOf<T>>*>(slot_);
    if (slot == nullptr) detail::throwWrongFlagType(name_, kind_, FlagTraits<T>::kind);
    return slot->value();
  }

  // Parses `text` as if given on the command line (lists: first use replaces the default, later
  // ones append) and marks the flag changed. Errors name the flag:
  // invalid argument "x" for "-c, --count" flag: parsing "x": invalid syntax
  Status set(std::string_view text);
  // Back to the default value, not changed.
  void reset();

  bool hidden() const { return hidden_; }
  bool required() const { return required_; }
  const std::string& deprecated() const;  // empty when not deprecated
  const std::map<std::string, std::vector<std::string>>& annotations() const;
  const CompletionFunc& completion() const;

  // Marks return the flag for chaining: flags.add<std::string>(...).markRequired().markHidden();
  Flag& markHidden(bool hidden = true);
  Flag& markRequired(bool required = true);
  // Deprecated flags are hidden from help; using one prints "Flag --x has been deprecated, <msg>".
  Flag& markDeprecated(std::string message);
  Flag& setAnnotation(std::string key, std::vector<std::string> values);
  Flag& setCompletion(CompletionFunc fn);
  // Completion from a fixed list (enum values).
  Flag& setCompletionValues(std::vector<std::string> values);
  // A flag the framework defines by itself (-h/--help, -v/--version): it comes after the set's own
  // flags in definition order, and a later flag of the set that asks for its one-letter form gets
  // it while this flag goes without.
  Flag& markBuiltIn();

 private:
  friend class FlagSet;
  template <class T>
  friend class detail::FlagOf;
  // `slot` is the derived object's, not constructed yet.
  Flag(std::string name, char shorthand, FlagKind kind, std::string usage, detail::FlagSlot& slot);

  // What few flags set, kept apart and made on first write, so that the many flags of a run that
  // set none stay small (measured with the default text no longer kept: `vorn --version`'s flags
  // and commands took 30 KB instead of 37 KB).
  struct Extras {
    std::string deprecated;
    std::map<std::string, std::vector<std::string>> annotations;
    CompletionFunc completion;
  };
  std::unique_ptr<Extras> extras_;
  Extras& extras();  // made when missing
  const Extras& extrasOrEmpty() const;

  std::string name_;
  char shorthand_ = 0;
  FlagKind kind_;
  std::string usage_;
  detail::FlagSlot* slot_;  // in the same allocation as the flag (detail::FlagOf)
  bool changed_ = false;
  bool appendNext_ = false;  // lists: a later occurrence appends instead of replacing
  bool hidden_ = false;
  bool required_ = false;
  bool builtIn_ = false;
  FlagSet* set_ = nullptr;  // the set that holds the flag; nullptr for a refused one
};

namespace detail {

// A flag of type T with the slot of its value, made in one allocation: a short run makes dozens of
// flags (measured with the set's first room for four: `vorn --version` ran 443,000 instructions
// instead of 463,000).
template <class T>
class FlagOf final : public Flag {
 public:
  FlagOf(std::string name, char shorthand, std::string usage, FlagValueOf<T> def, FlagValueOf<T>* target)
      : Flag(std::move(name), shorthand, FlagTraits<T>::kind, std::move(usage), valueSlot_),
        valueSlot_(std::move(def), target) {}

 private:
  TypedFlagSlot<T> valueSlot_;
};

}  // namespace detail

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

  // Marks by name; fail with "no such flag -<name>" when the flag does not exist.
  Status markHidden(std::string_view name);
  Status markRequired(std::string_view name);
  Status markDeprecated(std::string_view name, std::string message);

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

// A flag's help as shown in help texts: its usage, then "(default ...)" unless the default is the
// kind's zero value, then "(DEPRECATED: ...)" for a deprecated flag.
std::string flagHelpText(const Flag& flag);

// Help lines for the given flags (sorted by name, hidden ones left out), aligned in two columns:
//   -o, --output string   Output format (default "table")
//       --debug           Print details
// Every line ends with a newline; empty when there is nothing to show.
std::string flagUsages(const std::vector<Flag*>& flags);

}  // namespace ferno::cli
