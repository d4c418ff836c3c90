/*
 * Converts flag values between text and typed form, and keeps the state of a single flag as it is
 * defined and set. The FlagTraits specialisations pair a parse, which reports bad text as an error
 * result, with a format for each value type. A Flag leaves storing to its slot: set hands the text
 * over and changes its own state only after the slot has accepted it. Deprecation messages and
 * completion functions sit in a separate extras object, reached through one accessor for writing
 * and another for reading. The mark and set methods that return the flag can be chained.
 */
#include <algorithm>
#include <climits>
#include <stdexcept>

#include "cli/flag_values.h"
#include "cli/flag.h"
#include "cli/flag_set.h"
#include "support/made_on_write.h"
#include "support/number_format.h"
#include "support/number_parse.h"
#include "support/quote.h"

namespace ferno::cli {

std::string_view flagTypeName(FlagKind kind) {
  switch (kind) {
    case FlagKind::String: return "string";
    case FlagKind::Bool: return "bool";
    case FlagKind::Int: return "int";
    case FlagKind::Int64: return "int64";
    case FlagKind::Float64: return "float64";
    case FlagKind::StringArray: return "stringArray";
    case FlagKind::StringSlice: return "strings";
    case FlagKind::BoolSlice: return "bools";
    case FlagKind::Int64Slice: return "int64Slice";
    case FlagKind::Float64Slice: return "float64Slice";
  }
  // Reached only by a value outside the enumerators above. The switch has no default, so compilers
  // can warn when a new kind is not handled.
  return "unknown";
}

namespace {

std::string boolText(bool v) { return v ? "true" : "false"; }

// Gives "[1,2,3]", or "[]" for an empty list. Elements are not quoted, which suits numbers and
// booleans but not strings that may contain commas.
template <class T, class Format>
std::string listText(const std::vector<T>& items, Format one) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    out += one(items[i]);
  }
  return out + "]";
}

// One occurrence of a comma-separated list: every element read with `parse`; the first failure is
// the error.
template <class T, class Parse>
Result<std::vector<T>> parseList(std::string_view text, Parse parse) {
  // Splitting comes first, so malformed CSV is reported before any element is read. An error in
  // one element discards the whole list: "1,2,x" gives the error for "x" and no partial result.
  auto fields = detail::parseCsv(text);
  if (!fields) return fail(fields.error());
  std::vector<T> out;
  out.reserve(fields->size());
  for (const auto& field : *fields) {
    auto v = parse(field);
    if (!v) return fail(v.error());
    out.push_back(*v);
  }
  return out;
}

// parseInt64 can also take a range, while parseList calls its parser with the text alone. This
// wrapper has the single parameter needed there.
Result<std::int64_t> parseAnyInt64(std::string_view text) { return parseInt64(text); }

}  // namespace

Result<std::string> FlagTraits<std::string>::parse(std::string_view text) { return std::string(text); }
std::string FlagTraits<std::string>::format(const std::string& value) { return value; }

Result<bool> FlagTraits<bool>::parse(std::string_view text) { return parseBool(text); }
std::string FlagTraits<bool>::format(const bool& value) { return boolText(value); }

Result<int> FlagTraits<int>::parse(std::string_view text) {
  // The limits are checked during parsing, so the cast below cannot change the value. Where int
  // has 32 bits, 3000000000 is an error and does not wrap.
  auto v = parseInt64(text, INT_MIN, INT_MAX);
  if (!v) return fail(v.error());
  return static_cast<int>(*v);
}
std::string FlagTraits<int>::format(const int& value) { return std::to_string(value); }

Result<std::int64_t> FlagTraits<std::int64_t>::parse(std::string_view text) { return parseInt64(text); }
std::string FlagTraits<std::int64_t>::format(const std::int64_t& value) { return std::to_string(value); }

Result<double> FlagTraits<double>::parse(std::string_view text) { return parseFloat64(text); }
std::string FlagTraits<double>::format(const double& value) { return formatShortestG(value); }

Result<std::vector<std::string>> FlagTraits<StringArray>::parse(std::string_view text) {
  // The text is one element, commas included: "a,b" stays a single string here, while the vector
  // form below splits it into two.
  return std::vector<std::string>{std::string(text)};
}
std::string FlagTraits<StringArray>::format(const std::vector<std::string>& value) {
  return detail::formatCsvList(value);
}

Result<std::vector<std::string>> FlagTraits<std::vector<std::string>>::parse(std::string_view text) {
  return detail::parseCsv(text);
}
std::string FlagTraits<std::vector<std::string>>::format(const std::vector<std::string>& value) {
  return detail::formatCsvList(value);
}

Result<std::vector<bool>> FlagTraits<std::vector<bool>>::parse(std::string_view text) {
  return parseList<bool>(text, parseBool);
}
std::string FlagTraits<std::vector<bool>>::format(const std::vector<bool>& value) {
  return listText(value, boolText);
}

Result<std::vector<std::int64_t>> FlagTraits<std::vector<std::int64_t>>::parse(std::string_view text) {
  return parseList<std::int64_t>(text, parseAnyInt64);
}
std::string FlagTraits<std::vector<std::int64_t>>::format(const std::vector<std::int64_t>& value) {
  // std::to_string is overloaded, so it cannot be passed by name to a template. The lambda picks
  // the overload.
  return listText(value, [](std::int64_t v) { return std::to_string(v); });
}

Result<std::vector<double>> FlagTraits<std::vector<double>>::parse(std::string_view text) {
  return parseList<double>(text, parseFloat64);
}
std::string FlagTraits<std::vector<double>>::format(const std::vector<double>& value) {
  return listText(value, formatShortestG);
}

void detail::throwWrongFlagType(std::string_view name, FlagKind kind, FlagKind asked) {
  // Asking for the wrong type is a mistake in the program and not in the user's input, hence an
  // exception and not an error result.
  throw std::logic_error(fmt::format("flag --{} is of type {}, not {}", name, flagTypeName(kind), flagTypeName(asked)));
}

// The slot is kept by address, so it has to stay in place for as long as the flag is used.
Flag::Flag(std::string name, char shorthand, FlagKind kind, std::string usage, detail::FlagSlot& slot)
    : name_(std::move(name)), shorthand_(shorthand), kind_(kind), usage_(std::move(usage)), slot_(&slot) {}

Status Flag::set(std::string_view text) {
  // A rejected text leaves changed_ and appendNext_ as they were. After a success the next call
  // passes true, which lets the slot tell a repeated flag from a first one.
  if (Status parsed = slot_->set(text, appendNext_); !parsed) {
    // Names the flag in the message in both forms if it has a shorthand, as in "-o, --output", and
    // otherwise as "--output".
    std::string shown = shorthand_ ? std::string("-") + shorthand_ + ", --" + name_ : "--" + name_;
    return fail(wrap(parsed.error(), fmt::format("invalid argument {} for {} flag", quote(text), quote(shown))));
  }
  changed_ = true;
  appendNext_ = true;
  return {};
}

Flag& Flag::markHidden(bool hidden) {
  hidden_ = hidden;
  return *this;
}

Flag& Flag::markRequired(bool required) {
  required_ = required;
  return *this;
}

// For the setters, which need an object they can change. Getters use the const accessor below, so
// that reading does not require extras to exist.
Flag::Extras& Flag::extras() { return madeOnWrite(extras_); }

const Flag::Extras& Flag::extrasOrEmpty() const { return readOrEmpty(extras_); }

const std::string& Flag::deprecated() const { return extrasOrEmpty().deprecated; }
const CompletionFunc& Flag::completion() const { return extrasOrEmpty().completion; }

Flag& Flag::markDeprecated(std::string message) {
  extras().deprecated = std::move(message);
  // Deprecating also hides the flag from help and completion. A later markHidden(false) shows it
  // again, since both write the same field.
  hidden_ = true;
  return *this;
}

Flag& Flag::setCompletion(CompletionFunc fn) {
  extras().completion = std::move(fn);
  return *this;
}

Flag& Flag::setCompletionValues(std::vector<std::string> values) {
  // The closure owns the list and returns a copy on each call, ignoring the typed word. Filtering
  // by prefix is left to the completion engine. This replaces a function given earlier to
  // setCompletion.
  extras().completion = [values = std::move(values)](Command&, const std::vector<std::string>&, std::string_view) {
    return values;
  };
  return *this;
}

Flag& Flag::markBuiltIn() {
  builtIn_ = true;
  // A flag that belongs to a set moves to the end of the set's order, and the others keep their
  // relative places. It must already be in that list, because erase needs a valid position.
  if (set_ != nullptr) {
    auto& order = set_->ordered_;
    order.erase(std::find(order.begin(), order.end(), this));
    order.push_back(this);
  }
  return *this;
}

}  // namespace ferno::cli
