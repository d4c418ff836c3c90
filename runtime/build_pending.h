#pragma once
// Functions the builder calls that belong to features landing in their own issues: secret
// parameters with safe input modes, shortcut commands, and the dry-run writer.
// Each has a placeholder definition in build_pending_<feature>.cpp that keeps this build's
// behaviour (no secret input modes, no shortcuts). When a feature lands,
// it declares these in its own header, defines them in its own files, and deletes the placeholder
// file and its block here.
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/sensitive_param.h"
#include "cli/command.h"
#include "runtime/builder.h"
#include "runtime/operation.h"
#include "model/spec.h"
#include "support/error.h"

namespace ferno::runtime {

// The builder and the invocation speak the operation model's vocabulary.
using namespace ferno::model;

// Which parameters are secrets is decided once, in the catalog layer, which publishes it too.
using catalog::isSensitiveStringParam;

// --- Secret parameters and safe input modes (build_pending_safe_input.cpp).
// Placeholder: no sibling flags exist and both checks pass.
void addSafeInputFlags(cli::Command& cmd, const ParamSpec& param);
Status resolveSafeInputFlags(cli::Command& cmd, std::span<const ParamSpec> params,
                             OperationValueMap& values);
Status validateRequiredSafeParams(cli::Command& cmd, std::span<const ParamSpec> params, bool hasBody);

// --- Shortcut commands (build_pending_shortcuts.cpp).
// The names of the root's children (name order) and then of the given group commands, aliases
// included.
std::vector<std::string> rootCommandNames(const cli::Command& root,
                                          std::span<const std::unique_ptr<cli::Command>> groups);
// Placeholder: refuses any declared shortcut, so that none is silently dropped.
Status ValidateShortcuts(std::span<const CommandSpec> specs, const std::vector<std::string>& namesInUse);
// Placeholder: nothing to mount once ValidateShortcuts has passed.
Status mountShortcuts(cli::Command& root, std::span<const CommandSpec> specs);

// --- Dry-run record writer (build_pending_dry_run.cpp).
// Placeholder: fails, as buildDryRunRequest does until the dry run lands.
Status writeDryRun(std::ostream& out, const DryRunRequest& request);

}  // namespace ferno::runtime
