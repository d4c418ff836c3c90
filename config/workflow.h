#pragma once
// The manifest's workflow section: its checks and normal form.
#include <string>
#include <string_view>

#include "config/manifest.h"
#include "support/error.h"

namespace ferno::config {

// Checks and normalises the workflow section in place.
Status normalizeWorkflow(WorkflowInfo& info);

// The flag name of a workflow input: every "_" and "." replaced by "-".
std::string workflowInputFlag(std::string_view name);

}  // namespace ferno::config
