#pragma once
// What the root's manual page says beyond the command tree: exit statuses, environment variables
// and files, with the names this build's manifest gives them.
#include <vector>

#include "cli/man_page.h"
#include "config/manifest.h"

namespace ferno {

std::vector<cli::ManSection> programManSections(const config::Manifest& manifest);

}  // namespace ferno
