#pragma once
// Command-line flags: one Flag per option, grouped in FlagSets (a command's local and persistent
// sets). A flag keeps its value either in itself or in a variable the caller binds it to.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "support/error.h"

namespace ferno::cli {

class Command;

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

class Flag {
 public:
  using Value = std::variant<std::string, bool, int, std::int64_t, double, std::vector<std::string>,
                             std::vector<bool>, std::vector<std::int64_t>, std::vector<double>>;

  const std::string& name() const { return name_; }
  char shorthand() const { return shorthand_; }  // 0 when the flag has no one-letter form
  const std::string& usage() const { return usage_; }
  FlagKind kind() const { return kind_; }
  std::string_view typeName() const { return flagTypeName(kind_); }
  bool isBool() const { return kind_ == FlagKind::Bool; }
  bool isList() const;

  // Whether the flag was given on the command line (or set with set()).
  bool changed() const { return changed_; }
  // The default as text: "table", "false", "0", "[]", "[a,b]".
  const std::string& defaultText() const { return defaultText_; }
  // The current value as text, in the same form as defaultText().
  std::string valueText() const;

  // Typed values; each throws std::logic_error when asked of a flag of another kind.
  const std::string& stringValue() const;
  bool boolValue() const;
  int intValue() const;
  std::int64_t int64Value() const;
  double float64Value() const;
  const std::vector<std::string>& stringsValue() const;  // StringArray and StringSlice
  const std::vector<bool>& boolsValue() const;
  const std::vector<std::int64_t>& int64sValue() const;
  const std::vector<double>& float64sValue() const;

  // Parses `text` as if given on the command line (lists: first use replaces the default, later
  // ones append) and marks the flag changed. Errors name the flag:
  // invalid argument "x" for "-c, --count" flag: parsing "x": invalid syntax
  Status set(std::string_view text);
  // Back to the default value, not changed.
  void reset();

  bool hidden() const { return hidden_; }
  bool required() const { return required_; }
  const std::string& deprecated() const { return deprecated_; }  // empty when not deprecated
  const std::map<std::string, std::vector<std::string>>& annotations() const { return annotations_; }
  const CompletionFunc& completion() const { return completion_; }

  // Marks return the flag for chaining: flags.addString(...).markRequired().markHidden();
  Flag& markHidden(bool hidden = true);
  Flag& markRequired(bool required = true);
  // Deprecated flags are hidden from help; using one prints "Flag --x has been deprecated, <msg>".
  Flag& markDeprecated(std::string message);
  Flag& setAnnotation(std::string key, std::vector<std::string> values);
  Flag& setCompletion(CompletionFunc fn);
  // Completion from a fixed list (enum values).
  Flag& setCompletionValues(std::vector<std::string> values);
  Flag& setUsage(std::string usage);

 private:
  friend class FlagSet;
  Flag(std::string name, char shorthand, FlagKind kind, std::string usage);
  template <class T>
  T& slot();
  template <class T>
  const T& slot() const;

  std::string name_;
  char shorthand_ = 0;
  FlagKind kind_;
  std::string usage_;
  std::string defaultText_;
  Value owned_;            // the value when not bound to an outside variable
  Value defaultValue_;     // for reset()
  void* target_ = nullptr;  // bound outside variable of the kind's type, or nullptr
  bool changed_ = false;
  bool appendNext_ = false;  // lists: a later occurrence appends instead of replacing
  bool hidden_ = false;
  bool required_ = false;
  std::string deprecated_;
  std::map<std::string, std::vector<std::string>> annotations_;
  CompletionFunc completion_;
};

// An ordered set of flags with unique long names and unique shorthands. Defining a flag whose name
// or shorthand is already taken in the same set is a programming error: std::invalid_argument.
class FlagSet {
 public:
  FlagSet() = default;
  FlagSet(const FlagSet&) = delete;
  FlagSet& operator=(const FlagSet&) = delete;

  // add<Kind>(name, [shorthand,] default, usage): the value lives in the flag.
  Flag& addString(std::string name, std::string def, std::string usage);
  Flag& addString(std::string name, char shorthand, std::string def, std::string usage);
  Flag& addBool(std::string name, bool def, std::string usage);
  Flag& addBool(std::string name, char shorthand, bool def, std::string usage);
  Flag& addInt(std::string name, int def, std::string usage);
  Flag& addInt(std::string name, char shorthand, int def, std::string usage);
  Flag& addInt64(std::string name, std::int64_t def, std::string usage);
  Flag& addInt64(std::string name, char shorthand, std::int64_t def, std::string usage);
  Flag& addFloat64(std::string name, double def, std::string usage);
  Flag& addFloat64(std::string name, char shorthand, double def, std::string usage);
  Flag& addStringArray(std::string name, std::vector<std::string> def, std::string usage);
  Flag& addStringArray(std::string name, char shorthand, std::vector<std::string> def, std::string usage);
  Flag& addStringSlice(std::string name, std::vector<std::string> def, std::string usage);
  Flag& addStringSlice(std::string name, char shorthand, std::vector<std::string> def, std::string usage);
  Flag& addBoolSlice(std::string name, std::vector<bool> def, std::string usage);
  Flag& addBoolSlice(std::string name, char shorthand, std::vector<bool> def, std::string usage);
  Flag& addInt64Slice(std::string name, std::vector<std::int64_t> def, std::string usage);
  Flag& addInt64Slice(std::string name, char shorthand, std::vector<std::int64_t> def, std::string usage);
  Flag& addFloat64Slice(std::string name, std::vector<double> def, std::string usage);
  Flag& addFloat64Slice(std::string name, char shorthand, std::vector<double> def, std::string usage);

  // bind<Kind>(variable, name, [shorthand,] default, usage): the value is written to `variable`,
  // which is set to the default now and must outlive the flag set.
  Flag& bindString(std::string& var, std::string name, std::string def, std::string usage);
  Flag& bindString(std::string& var, std::string name, char shorthand, std::string def, std::string usage);
  Flag& bindBool(bool& var, std::string name, bool def, std::string usage);
  Flag& bindBool(bool& var, std::string name, char shorthand, bool def, std::string usage);
  Flag& bindInt(int& var, std::string name, int def, std::string usage);
  Flag& bindInt(int& var, std::string name, char shorthand, int def, std::string usage);
  Flag& bindInt64(std::int64_t& var, std::string name, std::int64_t def, std::string usage);
  Flag& bindInt64(std::int64_t& var, std::string name, char shorthand, std::int64_t def, std::string usage);
  Flag& bindFloat64(double& var, std::string name, double def, std::string usage);
  Flag& bindFloat64(double& var, std::string name, char shorthand, double def, std::string usage);
  Flag& bindStringArray(std::vector<std::string>& var, std::string name, std::vector<std::string> def,
                        std::string usage);
  Flag& bindStringArray(std::vector<std::string>& var, std::string name, char shorthand,
                        std::vector<std::string> def, std::string usage);
  Flag& bindStringSlice(std::vector<std::string>& var, std::string name, std::vector<std::string> def,
                        std::string usage);
  Flag& bindStringSlice(std::vector<std::string>& var, std::string name, char shorthand,
                        std::vector<std::string> def, std::string usage);
  Flag& bindBoolSlice(std::vector<bool>& var, std::string name, std::vector<bool> def, std::string usage);
  Flag& bindBoolSlice(std::vector<bool>& var, std::string name, char shorthand, std::vector<bool> def,
                      std::string usage);
  Flag& bindInt64Slice(std::vector<std::int64_t>& var, std::string name, std::vector<std::int64_t> def,
                       std::string usage);
  Flag& bindInt64Slice(std::vector<std::int64_t>& var, std::string name, char shorthand,
                       std::vector<std::int64_t> def, std::string usage);
  Flag& bindFloat64Slice(std::vector<double>& var, std::string name, std::vector<double> def,
                         std::string usage);
  Flag& bindFloat64Slice(std::vector<double>& var, std::string name, char shorthand, std::vector<double> def,
                         std::string usage);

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
  Flag& define(std::string name, char shorthand, FlagKind kind, std::string usage, Flag::Value def,
               void* target);

  std::vector<std::unique_ptr<Flag>> owned_;
  std::vector<Flag*> ordered_;
  std::unordered_map<std::string, Flag*> byName_;
  std::unordered_map<char, Flag*> byShorthand_;
};

// Help lines for the given flags (sorted by name, hidden ones left out), aligned in two columns:
//   -o, --output string   Output format (default "table")
//       --debug           Print details
// Every line ends with a newline; empty when there is nothing to show.
std::string flagUsages(const std::vector<Flag*>& flags);

}  // namespace ferno::cli
