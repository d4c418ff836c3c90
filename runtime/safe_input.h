#pragma once
// Secret parameters and their safe input modes: a parameter that looks like a secret also takes its
// value from an environment variable (--<flag>-env), a file (--<flag>-file) or standard input
// (--<flag>-stdin), so the secret need not appear in shell history or process listings.
#include <span>
#include <string>
#include <string_view>

#include "catalog/sensitive_param.h"
#include "cli/command.h"
#include "model/spec.h"
#include "support/error.h"

namespace ferno::runtime {

// The builder and the invocation speak the operation model's vocabulary.
using namespace ferno::model;

// The suffixes of the three sibling flags, in the order they are defined.
inline constexpr std::string_view kSafeInputEnvSuffix = "-env";
inline constexpr std::string_view kSafeInputFileSuffix = "-file";
inline constexpr std::string_view kSafeInputStdinSuffix = "-stdin";

// Which parameters are secrets is decided once, in the catalog layer, which publishes it too.
using catalog::isSensitiveStringParam;
using catalog::sensitiveNameKey;

// Defines --<flag>-env, --<flag>-file and --<flag>-stdin for a sensitive parameter; nothing
// otherwise. A sibling name that is already taken is refused by the flag set, whose status the
// builder turns into its "defined more than once" error.
void addSafeInputFlags(cli::Command& cmd, const ParamSpec& param);

// For each sensitive parameter given through exactly one sibling, reads the secret, trims it and
// sets it on the parameter's own flag as if it had been typed there. Standard input is read once:
// a second parameter taken from it finds it empty. No message contains the secret.
Status resolveSafeInputFlags(cli::Command& cmd, std::span<const ParamSpec> params);

// A required sensitive parameter (path parameters always count as required) without a default must
// have been given through its flag or one of its siblings: required flag(s) "<flag>" not set.
Status validateRequiredSafeParams(const cli::Command& cmd, std::span<const ParamSpec> params, bool hasBody);

}  // namespace ferno::runtime
