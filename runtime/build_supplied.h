#pragma once
// Which parameters of an operation command count as supplied.
#include <functional>
#include <set>
#include <span>
#include <string>

#include "cli/command.h"
#include "model/spec.h"

namespace ferno::runtime {

// The builder and the invocation speak the operation model's vocabulary.
using namespace ferno::model;

// The parameter counts as supplied: its flag was given, it has a default, or (secret parameters)
// one of its -env, -file or -stdin siblings was given.
bool flagChangedOrDefault(const cli::Command& cmd, const ParamSpec& param);

// Name and Flag of every parameter for which flagChangedOrDefault holds.
std::set<std::string, std::less<>> operationChangedFlags(const cli::Command& cmd, std::span<const ParamSpec> params);

}  // namespace ferno::runtime
