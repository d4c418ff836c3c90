/*
 * Turns the shortcuts declared on operation specs into root commands. Validation and mounting are
 * separate passes, and both derive each shortcut through the same function, so a preset that
 * passes the first is treated alike in the second. Name clashes are looked for only in the
 * validation pass, which therefore has to run before mounting. Deriving works on a private copy of
 * the parameters, whose ownership travels with the spec into the built command.
 */
#include "runtime/shortcuts.h"

#include <set>

#include <fmt/format.h>

#include "runtime/build_cmd.h"
#include "runtime/build_flat.h"
#include "runtime/operation_value.h"
#include "support/quote.h"
#include "support/text.h"

namespace ferno::runtime {

std::vector<std::string> rootCommandNames(const cli::Command& root,
                                          std::span<const std::unique_ptr<cli::Command>> groups) {
  std::vector<std::string> names;
  auto add = [&](const cli::Command& cmd) {
    names.push_back(cmd.name());
    names.insert(names.end(), cmd.aliases().begin(), cmd.aliases().end());
  };
  for (const cli::Command* child : root.commands()) add(*child);
  for (const auto& group : groups) add(*group);
  return names;
}

Result<std::string> shortcutName(std::string_view use, std::string_view operationUse) {
  const std::string_view trimmed = trimSpace(use);
  // Surrounding white space is refused, not trimmed away: " ls" fails the comparison with its
  // trimmed form, and "list all" fails as two fields.
  if (trimmed.empty() || trimmed != use || splitFields(trimmed).size() != 1)
    return failf("shortcut for command {} must be a single command name", quote(operationUse));
  return std::string(use);
}

Status validateShortcutParamValue(std::string_view value, const ParamSpec& param) {
  const std::string_view type = param.ValueType;
  if (type.starts_with("[]")) return fail("repeated params are not supported");
  const bool pathOrHeader = param.In == location::Path || param.In == location::Header;
  // Path and header presets must be strings or untyped, and a float64 fits only a variable: an
  // int64 query preset passes here, a float64 one does not.
  if ((pathOrHeader && !type.empty() && type != value_type::String) ||
      (type == value_type::Float64 && param.In != location::Variable))
    return failf("type {} is not supported for {} params", type, param.In);
  if (type == value_type::Bool) {
    if (value != "true" && value != "false") return fail("must be true or false");
    return {};
  }
  // Parsed only to see whether it parses; the result is dropped and the preset stays text.
  if (type == value_type::Int64 || type == value_type::Float64) {
    if (auto parsed = parseStringOperationValue(value, param); !parsed) return fail(parsed.error());
  }
  return {};
}

Result<DerivedShortcutSpec> shortcutSpec(std::string_view use, std::span<const ShortcutParam> presets,
                                         const CommandSpec& spec) {
  auto name = shortcutName(use, spec.Use);
  if (!name) return fail(name.error());

  // A copy, so that presets never alter the module's own parameters. It sits behind a shared
  // pointer because the derived spec points into it after this function returns.
  auto params = std::make_shared<std::vector<ParamSpec>>(spec.Params.begin(), spec.Params.end());
  std::vector<std::string_view> matchedBy(params->size());  // the preset key that set each parameter
  for (const ShortcutParam& preset : presets) {
    size_t index = 0;
    // A key may be the parameter's Name or its Flag; the first parameter matching either wins.
    while (index < params->size() && (*params)[index].Name != preset.Key && (*params)[index].Flag != preset.Key)
      ++index;
    if (index == params->size())
      return failf("shortcut {} param {} does not match command {}", quote(*name), quote(preset.Key), quote(spec.Use));
    ParamSpec& param = (*params)[index];
    // Catches one parameter reached through two different keys, such as its Name in one preset and
    // its Flag in another.
    if (!matchedBy[index].empty() && matchedBy[index] != preset.Key)
      return failf("shortcut {} sets param {} more than once", quote(*name), quote(param.Name));
    if (auto ok = validateShortcutParamValue(preset.Value, param); !ok)
      return fail(wrap(ok.error(), fmt::format("shortcut {} param {}", quote(*name), quote(preset.Key))));
    matchedBy[index] = preset.Key;
    param.Default = preset.Value;
    param.Required = false;
  }

  CommandSpec derived = spec;
  // The shortcut's name is a view into the module's own shortcut record.
  derived.Use = use;
  derived.Aliases = {};
  derived.Shortcuts = {};
  derived.Params = *params;
  // Moving the pointer leaves the vector where it is, so the view in the spec stays valid.
  return DerivedShortcutSpec{derived, std::move(params)};
}

Status ValidateShortcuts(std::span<const CommandSpec> specs, const std::vector<std::string>& namesInUse) {
  std::set<std::string, std::less<>> inUse;
  for (const std::string& name : namesInUse)
    if (!name.empty()) inUse.insert(name);
  std::set<std::string, std::less<>> taken;
  for (const CommandSpec& spec : specs) {
    for (const CommandShortcut& shortcut : spec.Shortcuts) {
      auto name = shortcutName(shortcut.Use, spec.Use);
      if (!name) return fail(name.error());
      if (inUse.contains(*name)) return failf("shortcut {} conflicts with root command", quote(*name));
      if (!taken.insert(*name).second) return failf("shortcut {} conflicts with another shortcut", quote(*name));
      // Derived only for its errors; mounting derives the spec again.
      if (auto derived = shortcutSpec(shortcut.Use, shortcut.Params, spec); !derived) return fail(derived.error());
    }
  }
  return {};
}

// Stops at the first error, leaving the shortcuts already added on the root.
Status mountShortcuts(cli::Command& root, std::span<const CommandSpec> specs, const OperationRunHooks& hooks,
                      std::shared_ptr<const void> records) {
  for (const CommandSpec& spec : specs) {
    for (const CommandShortcut& shortcut : spec.Shortcuts) {
      auto derived = shortcutSpec(shortcut.Use, shortcut.Params, spec);
      if (!derived) return fail(derived.error());
      // Bundles both owners into one handle, since the local `derived` ends with this iteration
      // while the command still reads its parameters.
      auto storage = std::make_shared<std::pair<std::shared_ptr<const void>, std::shared_ptr<const void>>>(
          records, derived->params);
      auto cmd = buildMountedCmd(derived->spec, hooks, storage);
      cmd->setGroupId(std::string(kModulesGroupID));
      root.addCommand(std::move(cmd));
    }
  }
  return {};
}

}  // namespace ferno::runtime
