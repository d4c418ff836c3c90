#pragma once
// Shortcut commands: root-level commands that run one operation with some parameters preset, so a
// frequent call needs one word instead of a group, an operation and flags.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "model/spec.h"
#include "runtime/build_defaults.h"
#include "support/error.h"

namespace ferno::runtime {

// The builder and the invocation speak the operation model's vocabulary.
using namespace ferno::model;

// An operation's spec with a shortcut's presets applied. `spec.Params` points into `params`, which
// the shortcut command keeps alive.
struct DerivedShortcutSpec {
  CommandSpec spec;
  std::shared_ptr<const std::vector<ParamSpec>> params;
};

// The names of the root's children (name order) and then of the given group commands, aliases
// included.
std::vector<std::string> rootCommandNames(const cli::Command& root,
                                          std::span<const std::unique_ptr<cli::Command>> groups);

// Checks every shortcut of a module before anything is mounted: a single-word name, not in use by
// the root or the module's groups, not taken by another shortcut, and presets that fit.
Status ValidateShortcuts(std::span<const CommandSpec> specs, const std::vector<std::string>& namesInUse);

// Builds one command per shortcut and adds it to the root (group "modules"). `records`, when
// given, holds the storage the specs' views point into; each command keeps it.
Status mountShortcuts(cli::Command& root, std::span<const CommandSpec> specs, const OperationRunHooks& hooks,
                      std::shared_ptr<const void> records = nullptr);

// The spec a shortcut command is built from: named after the shortcut, without aliases and
// shortcuts, every preset parameter defaulting to its preset value and no longer required.
Result<DerivedShortcutSpec> shortcutSpec(std::string_view use, std::span<const ShortcutParam> presets,
                                         const CommandSpec& spec);

// The shortcut's name: one word without surrounding white space.
Result<std::string> shortcutName(std::string_view use, std::string_view operationUse);

// Whether a preset value fits the parameter it is given for.
Status validateShortcutParamValue(std::string_view value, const ParamSpec& param);

}  // namespace ferno::runtime
