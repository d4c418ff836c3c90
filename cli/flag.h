#pragma once
// A command-line flag, one per option. A flag keeps its value either in itself or in a variable the
// caller binds it to; the flag type (FlagTraits) says how its texts read and show. FlagSet
// (cli/flag_set.h) holds a command's flags.
#include <cstdint>
#include <functional>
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

  bool hidden() const { return hidden_; }
  bool required() const { return required_; }
  const std::string& deprecated() const;  // empty when not deprecated
  const CompletionFunc& completion() const;

  // Marks return the flag for chaining: flags.add<std::string>(...).markRequired().markHidden();
  Flag& markHidden(bool hidden = true);
  Flag& markRequired(bool required = true);
  // Deprecated flags are hidden from help; using one prints "Flag --x has been deprecated, <msg>".
  Flag& markDeprecated(std::string message);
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

}  // namespace ferno::cli
