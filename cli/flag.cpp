#include "cli/flags.h"

#include <climits>
#include <stdexcept>

#include "cli/flag_values.h"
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
  return "unknown";
}

namespace {

template <class T>
std::string listText(const std::vector<T>& items, std::string (*one)(T)) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    out += one(items[i]);
  }
  return out + "]";
}

std::string boolText(bool v) { return v ? "true" : "false"; }
std::string int64Text(std::int64_t v) { return std::to_string(v); }
std::string floatText(double v) { return detail::formatFloat(v); }

// Parses every element with `parse`; the first failure is the error.
template <class T, class Parse>
Result<std::vector<T>> parseList(std::string_view text, Parse parse) {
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

}  // namespace

Flag::Flag(std::string name, char shorthand, FlagKind kind, std::string usage)
    : name_(std::move(name)), shorthand_(shorthand), kind_(kind), usage_(std::move(usage)) {}

template <class T>
T& Flag::slot() {
  if (target_) return *static_cast<T*>(target_);
  return std::get<T>(owned_);
}

template <class T>
const T& Flag::slot() const {
  if (target_) return *static_cast<const T*>(target_);
  return std::get<T>(owned_);
}

bool Flag::isList() const {
  switch (kind_) {
    case FlagKind::StringArray:
    case FlagKind::StringSlice:
    case FlagKind::BoolSlice:
    case FlagKind::Int64Slice:
    case FlagKind::Float64Slice: return true;
    default: return false;
  }
}

std::string Flag::valueText() const {
  switch (kind_) {
    case FlagKind::String: return slot<std::string>();
    case FlagKind::Bool: return boolText(slot<bool>());
    case FlagKind::Int: return std::to_string(slot<int>());
    case FlagKind::Int64: return std::to_string(slot<std::int64_t>());
    case FlagKind::Float64: return detail::formatFloat(slot<double>());
    case FlagKind::StringArray:
    case FlagKind::StringSlice: return detail::formatCsvList(slot<std::vector<std::string>>());
    case FlagKind::BoolSlice: return listText<bool>(slot<std::vector<bool>>(), boolText);
    case FlagKind::Int64Slice: return listText<std::int64_t>(slot<std::vector<std::int64_t>>(), int64Text);
    case FlagKind::Float64Slice: return listText<double>(slot<std::vector<double>>(), floatText);
  }
  return {};
}

namespace {

[[noreturn]] void wrongKind(const Flag& flag, std::string_view asked) {
  throw std::logic_error("flag --" + flag.name() + " is of type " + std::string(flag.typeName()) +
                         ", not " + std::string(asked));
}

}  // namespace

const std::string& Flag::stringValue() const {
  if (kind_ != FlagKind::String) wrongKind(*this, "string");
  return slot<std::string>();
}

bool Flag::boolValue() const {
  if (kind_ != FlagKind::Bool) wrongKind(*this, "bool");
  return slot<bool>();
}

int Flag::intValue() const {
  if (kind_ != FlagKind::Int) wrongKind(*this, "int");
  return slot<int>();
}

std::int64_t Flag::int64Value() const {
  if (kind_ != FlagKind::Int64) wrongKind(*this, "int64");
  return slot<std::int64_t>();
}

double Flag::float64Value() const {
  if (kind_ != FlagKind::Float64) wrongKind(*this, "float64");
  return slot<double>();
}

const std::vector<std::string>& Flag::stringsValue() const {
  if (kind_ != FlagKind::StringArray && kind_ != FlagKind::StringSlice) wrongKind(*this, "string list");
  return slot<std::vector<std::string>>();
}

const std::vector<bool>& Flag::boolsValue() const {
  if (kind_ != FlagKind::BoolSlice) wrongKind(*this, "bools");
  return slot<std::vector<bool>>();
}

const std::vector<std::int64_t>& Flag::int64sValue() const {
  if (kind_ != FlagKind::Int64Slice) wrongKind(*this, "int64Slice");
  return slot<std::vector<std::int64_t>>();
}

const std::vector<double>& Flag::float64sValue() const {
  if (kind_ != FlagKind::Float64Slice) wrongKind(*this, "float64Slice");
  return slot<std::vector<double>>();
}

namespace {

// Lists: the first occurrence replaces the default, later ones add to it.
template <class T>
void store(std::vector<T>& list, std::vector<T> parsed, bool append) {
  if (!append) list.clear();
  list.insert(list.end(), parsed.begin(), parsed.end());
}

}  // namespace

Status Flag::set(std::string_view text) {
  Status parsed = [&]() -> Status {
    switch (kind_) {
      case FlagKind::String: slot<std::string>().assign(text); return {};
      case FlagKind::Bool: {
        auto v = parseBool(text);
        if (!v) return fail(v.error());
        slot<bool>() = *v;
        return {};
      }
      case FlagKind::Int: {
        auto v = parseInt64(text, INT_MIN, INT_MAX);
        if (!v) return fail(v.error());
        slot<int>() = static_cast<int>(*v);
        return {};
      }
      case FlagKind::Int64: {
        auto v = parseInt64(text);
        if (!v) return fail(v.error());
        slot<std::int64_t>() = *v;
        return {};
      }
      case FlagKind::Float64: {
        auto v = parseFloat64(text);
        if (!v) return fail(v.error());
        slot<double>() = *v;
        return {};
      }
      case FlagKind::StringArray:
        store(slot<std::vector<std::string>>(), {std::string(text)}, appendNext_);
        return {};
      case FlagKind::StringSlice: {
        auto v = detail::parseCsv(text);
        if (!v) return fail(v.error());
        store(slot<std::vector<std::string>>(), std::move(*v), appendNext_);
        return {};
      }
      case FlagKind::BoolSlice: {
        auto v = parseList<bool>(text, parseBool);
        if (!v) return fail(v.error());
        store(slot<std::vector<bool>>(), std::move(*v), appendNext_);
        return {};
      }
      case FlagKind::Int64Slice: {
        auto v = parseList<std::int64_t>(
            text, [](std::string_view f) { return parseInt64(f); });
        if (!v) return fail(v.error());
        store(slot<std::vector<std::int64_t>>(), std::move(*v), appendNext_);
        return {};
      }
      case FlagKind::Float64Slice: {
        auto v = parseList<double>(text, parseFloat64);
        if (!v) return fail(v.error());
        store(slot<std::vector<double>>(), std::move(*v), appendNext_);
        return {};
      }
    }
    return {};
  }();
  if (!parsed) {
    std::string shown = shorthand_ ? std::string("-") + shorthand_ + ", --" + name_ : "--" + name_;
    return fail(wrap(parsed.error(), fmt::format("invalid argument {} for {} flag", quote(text), quote(shown))));
  }
  changed_ = true;
  appendNext_ = true;
  return {};
}

void Flag::reset() {
  std::visit(
      [&](const auto& def) {
        using T = std::decay_t<decltype(def)>;
        slot<T>() = def;
      },
      defaultValue_);
  changed_ = false;
  appendNext_ = false;
}

Flag& Flag::markHidden(bool hidden) {
  hidden_ = hidden;
  return *this;
}

Flag& Flag::markRequired(bool required) {
  required_ = required;
  return *this;
}

Flag& Flag::markDeprecated(std::string message) {
  deprecated_ = std::move(message);
  hidden_ = true;
  return *this;
}

Flag& Flag::setAnnotation(std::string key, std::vector<std::string> values) {
  annotations_[std::move(key)] = std::move(values);
  return *this;
}

Flag& Flag::setCompletion(CompletionFunc fn) {
  completion_ = std::move(fn);
  return *this;
}

Flag& Flag::setCompletionValues(std::vector<std::string> values) {
  completion_ = [values = std::move(values)](Command&, const std::vector<std::string>&, std::string_view) {
    return values;
  };
  return *this;
}

Flag& Flag::setUsage(std::string usage) {
  usage_ = std::move(usage);
  return *this;
}

}  // namespace ferno::cli
