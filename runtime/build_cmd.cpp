// Operation commands: one per spec, with a flag per parameter, the control flags and the run step.
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include <fmt/format.h>

#include "runtime/build_pending.h"
#include "runtime/build_run.h"
#include "runtime/builder.h"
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

template <class T>
T& newVariable(std::deque<ParamVariable>& variables, T initial) {
  variables.emplace_back(std::in_place_type<T>, std::move(initial));
  return std::get<T>(variables.back());
}

std::vector<std::string> toStrings(std::span<const std::string_view> views) {
  return {views.begin(), views.end()};
}

}  // namespace

void bindParamFlag(cli::Command& cmd, ParamValueMap& values, std::deque<ParamVariable>& variables, bool hasBody,
                   const ParamSpec& param) {
  cli::FlagSet& flags = cmd.flags();
  const std::string name(param.Name);
  const std::string flagName(param.Flag);
  const std::string help(param.Help);
  const bool sensitive = isSensitiveStringParam(param);

  // A text flag with the parameter's default, and the secret siblings when it is a secret.
  auto textFlag = [&]() -> cli::Flag& {
    std::string& var = newVariable<std::string>(variables, {});
    cli::Flag& flag = flags.bindString(var, flagName, std::string(param.Default), help);
    values.insert_or_assign(name, static_cast<const std::string*>(&var));
    addSafeInputFlags(cmd, param);
    return flag;
  };

  cli::Flag* flag = nullptr;
  bool markRequired = false;
  if (param.In == location::Path) {
    flag = &textFlag();
    markRequired = param.Default.empty() && !sensitive;
  } else {
    const std::string_view type = param.ValueType;
    if (type == value_type::Bool) {
      bool& var = newVariable<bool>(variables, false);
      flag = &flags.bindBool(var, flagName, param.Default == "true", help);
      values.insert_or_assign(name, static_cast<const bool*>(&var));
    } else if (type == value_type::Int64) {
      std::int64_t& var = newVariable<std::int64_t>(variables, 0);
      flag = &flags.bindInt64(var, flagName, int64Default(param.Default), help);
      values.insert_or_assign(name, static_cast<const std::int64_t*>(&var));
    } else if (type == value_type::Float64) {
      double& var = newVariable<double>(variables, 0);
      flag = &flags.bindFloat64(var, flagName, float64Default(param.Default), help);
      values.insert_or_assign(name, static_cast<const double*>(&var));
    } else if (type == value_type::StringList) {
      auto& var = newVariable<std::vector<std::string>>(variables, {});
      flag = &flags.bindStringSlice(var, flagName, {}, help);
      values.insert_or_assign(name, static_cast<const std::vector<std::string>*>(&var));
    } else if (type == value_type::BoolList) {
      auto& var = newVariable<std::vector<bool>>(variables, {});
      flag = &flags.bindBoolSlice(var, flagName, {}, help);
      values.insert_or_assign(name, static_cast<const std::vector<bool>*>(&var));
    } else if (type == value_type::Int64List) {
      auto& var = newVariable<std::vector<std::int64_t>>(variables, {});
      flag = &flags.bindInt64Slice(var, flagName, {}, help);
      values.insert_or_assign(name, static_cast<const std::vector<std::int64_t>*>(&var));
    } else if (type == value_type::Float64List) {
      auto& var = newVariable<std::vector<double>>(variables, {});
      flag = &flags.bindFloat64Slice(var, flagName, {}, help);
      values.insert_or_assign(name, static_cast<const std::vector<double>*>(&var));
    } else {
      flag = &textFlag();
    }
    // A body variable of an operation with a body may come through the body instead; the
    // invocation checks it there.
    const bool bodyVariable = param.In == location::Variable && hasBody;
    markRequired = param.Required && param.Default.empty() && !bodyVariable && !sensitive;
  }

  if (markRequired) flag->markRequired();
  if (param.Deprecated) flag->markDeprecated("this flag is deprecated");
  if (!param.Enum.empty()) flag->setCompletionValues(toStrings(param.Enum));
}

Result<std::unique_ptr<cli::Command>> buildCmd(const CommandSpec& spec) {
  return buildCmd(spec, defaultOperationRunHooks());
}

Result<std::unique_ptr<cli::Command>> buildCmd(const CommandSpec& spec, const OperationRunHooks& hooks) {
  auto state = std::make_shared<OperationCommandState>();
  state->spec = spec;
  state->hooks = hooks;

  auto cmd = cli::newCommand(std::string(spec.Use), std::string(spec.Short));
  if (!spec.Aliases.empty()) cmd->setAliases(toStrings(spec.Aliases));
  cmd->setLong(std::string(spec.Long));
  cmd->setExample(std::string(spec.Example));
  cmd->setRun([state](cli::Command& self, const std::vector<std::string>&) { return runOperation(self, *state); });

  try {
    const bool hasBody = spec.RequestBody != nullptr;
    for (const ParamSpec& param : spec.Params) {
      if (cmd->flags().has(param.Flag))
        return failf("build command {}: flag --{} is defined more than once", quote(spec.Use), param.Flag);
      bindParamFlag(*cmd, state->values, state->variables, hasBody, param);
    }
    state->controlNames = addControlFlags(*cmd, spec, state->control);
  } catch (const std::invalid_argument&) {
    // A parameter flag collides with a secret sibling flag (control flags always give way).
    return failf("build command {}: a flag name is defined more than once", quote(spec.Use));
  }

  if (spec.Hidden) cmd->setHidden(true);
  if (spec.Deprecated) cmd->setDeprecated("this command is deprecated");
  if (spec.Security != nullptr && !spec.Security->Scopes.empty()) {
    cmd->setLong(fmt::format("{}\n\nRequired scopes: {}", spec.Short, fmt::join(spec.Security->Scopes, ", ")));
  }
  return cmd;
}

}  // namespace ferno::runtime
