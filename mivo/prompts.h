#pragma once
// The installer's three prompts (scope, agents, confirmation). Answers are read line by line from one
// input stream shared by all prompts of a run; prompts go to the output stream.
#include <string>
#include <utility>
#include <vector>

#include "mivo/host_registry.h"
#include "mivo/install_selection.h"
#include "support/error.h"
#include "support/in_stream.h"
#include "support/out_stream.h"

namespace mivo {

// One line without its trailing "\r" and "\n" characters; the end of input gives what was read
// before it (possibly ""). Other read failures are errors.
ferno::Result<std::string> readPromptLine(ferno::InStream& in);

// Asks until the answer is accepted; the end of input gives the default.
ferno::Result<Scope> promptScopeSelection(ferno::InStream& in, ferno::OutStream& out, const Scope& defaultScope);
// (scope, accepted) of an answer: "" the default, 1/u/user, 2/p/project (trimmed, any case).
std::pair<Scope, bool> parseScopeSelection(const std::string& answer, const Scope& defaultScope);

// Offers the selection's candidates (looked up by id in the registry) until the answer is accepted;
// an empty answer gives the selection's HostIDs.
ferno::Result<std::vector<std::string>> promptAgentSelection(ferno::InStream& in, ferno::OutStream& out,
                                                             const std::vector<Host>& registry,
                                                             const InstallSelection& selection);
// (ids, accepted): numbers, ids and aliases of the candidates separated by commas, blanks or tabs, or
// a lone "*" for every candidate.
std::pair<std::vector<std::string>, bool> parseAgentSelection(const std::string& answer,
                                                              const std::vector<Host>& candidates,
                                                              const InstallSelection& selection);

// "Proceed? [y/N] ": true only for y or yes (trimmed, any case).
ferno::Result<bool> promptConfirmation(ferno::InStream& in, ferno::OutStream& out);

}  // namespace mivo
