#pragma once
// What the manual pages say beyond the command tree: on the root's page the exit statuses,
// environment variables, files, diagnostics and examples, with the names this build's manifest
// gives them; on an operation's page its request body and an example, from its catalog entry.
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "cli/man_page.h"
#include "config/manifest.h"

namespace ferno {

std::vector<cli::ManSection> programManSections(const config::Manifest& manifest);

// "Request body" (its media type, how to give it and its top-level members with their types) when
// the operation takes one, then "Examples": one invocation with every required flag and, for a
// body, a --set for each required member (else the first text member) or a body file. `program` is
// the CLI's name.
std::vector<cli::ManSection> operationManSections(const catalog::CatalogCommand& entry, std::string_view program);

}  // namespace ferno
