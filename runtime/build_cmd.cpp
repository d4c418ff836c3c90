// Operation commands: one per spec, with a flag per parameter, the control flags and the run step.
#include "runtime/build_cmd.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <type_traits>

#include <fmt/format.h>

#include "runtime/build_run.h"
#include "runtime/safe_input.h"
#include "support/number_parse.h"
#include "support/quote.h"

namespace ferno::runtime {

namespace {

// Flag defaults read the way users expect from the value type: unreadable text is 0, an integer
// beyond the 64-bit range is the nearest limit, a float beyond it is the infinity of its sign.
bool outOfRange(const Error& error) {
  const ParseFailure* why = error.payload<ParseFailure>();
  return why != nullptr && *why == ParseFailure::Range;
}

std::int64_t int64Default(std::string_view text) {
  auto value = parseInt64(text);
  if (value) return *value;
  if (!outOfRange(value.error())) return 0;
  return text.starts_with('-') ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

double float64Default(std::string_view text) {
  auto value = parseFloat64(text);
  if (value) return *value;
  if (!outOfRange(value.error())) return 0;
  return text.starts_with('-') ? -HUGE_VAL : HUGE_VAL;
}

// A parameter's flag default, read from the spec's Default text.
template <class T>
T flagDefault(std::string_view text) {
  if constexpr (std::is_same_v<T, std::string>) {
    return std::string(text);
  } else if constexpr (std::is_same_v<T, bool>) {
    return text == "true";
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return int64Default(text);
  } else if constexpr (std::is_same_v<T, double>) {
    return float64Default(text);
  } else {
    return {};  // lists take no default
  }
}

// How a parameter's flag of type T is defined and how its value is read.
struct ParamFlagType {
  cli::Flag& (*add)(cli::FlagSet& flags, const ParamSpec& param);
  OperationValue (*read)(const cli::Flag& flag);
  bool text;  // a text flag, which a secret parameter's siblings accompany
};

template <class T>
constexpr ParamFlagType paramFlagType() {
  return {
      [](cli::FlagSet& flags, const ParamSpec& param) -> cli::Flag& {
        return flags.add<T>(std::string(param.Flag), flagDefault<T>(param.Default), std::string(param.Help));
      },
      [](const cli::Flag& flag) { return OperationValue(flag.value<T>()); },
      std::is_same_v<T, std::string>,
  };
}

const ParamFlagType& paramFlagTypeOf(const ParamSpec& param) {
  static constexpr ParamFlagType kText = paramFlagType<std::string>();
  static const std::map<std::string_view, ParamFlagType> kByValueType = {
      {value_type::Bool, paramFlagType<bool>()},
      {value_type::Int64, paramFlagType<std::int64_t>()},
      {value_type::Float64, paramFlagType<double>()},
      {value_type::StringList, paramFlagType<std::vector<std::string>>()},
      {value_type::BoolList, paramFlagType<std::vector<bool>>()},
      {value_type::Int64List, paramFlagType<std::vector<std::int64_t>>()},
      {value_type::Float64List, paramFlagType<std::vector<double>>()},
  };
  if (param.In == location::Path) return kText;
  auto it = kByValueType.find(param.ValueType);
  return it == kByValueType.end() ? kText : it->second;
}

std::vector<std::string> toStrings(std::span<const std::string_view> views) {
  return {views.begin(), views.end()};
}

}  // namespace

void bindParamFlag(cli::Command& cmd, bool hasBody, const ParamSpec& param) {
  const ParamFlagType& type = paramFlagTypeOf(param);
  cli::Flag& flag = type.add(cmd.flags(), param);
  const bool sensitive = isSensitiveStringParam(param);
  if (type.text) addSafeInputFlags(cmd, param);

  bool markRequired = false;
  if (param.In == location::Path) {
    markRequired = param.Default.empty() && !sensitive;
  } else {
    // A body variable of an operation with a body may come through the body instead; the
    // invocation checks it there.
    const bool bodyVariable = param.In == location::Variable && hasBody;
    markRequired = param.Required && param.Default.empty() && !bodyVariable && !sensitive;
  }

  if (markRequired) flag.markRequired();
  if (param.Deprecated) flag.markDeprecated("this flag is deprecated");
  if (!param.Enum.empty()) flag.setCompletionValues(toStrings(param.Enum));
}

OperationValueMap readParamValues(const cli::Command& cmd, std::span<const ParamSpec> params) {
  OperationValueMap values;
  for (const ParamSpec& param : params)
    if (const cli::Flag* flag = cmd.flags().lookup(param.Flag))
      values.insert_or_assign(std::string(param.Name), paramFlagTypeOf(param).read(*flag));
  return values;
}

namespace {

// The command's help texts and flags.
Status setUpOperationCommand(cli::Command& cmd, OperationCommandState& state) {
  const CommandSpec& spec = state.spec;
  cmd.setLong(std::string(spec.Long));
  cmd.setExample(std::string(spec.Example));

  const bool hasBody = spec.RequestBody != nullptr;
  for (const ParamSpec& param : spec.Params) {
    if (cmd.flags().has(param.Flag))
      return failf("build command {}: flag --{} is defined more than once", quote(spec.Use), param.Flag);
    bindParamFlag(cmd, hasBody, param);
  }
  state.controlNames = addControlFlags(cmd, spec, state.control);
  // A parameter flag that collides with a secret sibling flag (control flags always give way).
  if (!cmd.flags().status()) return failf("build command {}: a flag name is defined more than once", quote(spec.Use));

  if (spec.Security != nullptr && !spec.Security->Scopes.empty()) {
    cmd.setLong(fmt::format("{}\n\nRequired scopes: {}", spec.Short, fmt::join(spec.Security->Scopes, ", ")));
  }
  return {};
}

}  // namespace

std::unique_ptr<cli::Command> buildMountedCmd(const CommandSpec& spec, const OperationRunHooks& hooks,
                                              std::shared_ptr<const void> specStorage) {
  auto state = std::make_shared<OperationCommandState>();
  state->spec = spec;
  state->specStorage = std::move(specStorage);
  state->hooks = hooks;

  auto cmd = cli::newCommand(std::string(spec.Use), std::string(spec.Short));
  if (!spec.Aliases.empty()) cmd->setAliases(toStrings(spec.Aliases));
  if (spec.Hidden) cmd->setHidden(true);
  if (spec.Deprecated) cmd->setDeprecated("this command is deprecated");
  cmd->setRun([state](cli::Command& self, const std::vector<std::string>&) { return runOperation(self, *state); });
  if (auto ok = setUpOperationCommand(*cmd, *state); !ok) {
    // Every word goes to the run step, which only reports why the command could not be built.
    cmd->setDisableFlagParsing();
    cmd->setRun([error = ok.error()](cli::Command&, const std::vector<std::string>&) -> Status { return fail(error); });
  }
  return cmd;
}

}  // namespace ferno::runtime
