#pragma once
// Self-update from GitHub Releases: the `update` command and the whole update it runs.
#include <memory>
#include <string>
#include <string_view>

#include "cli/command.h"
#include "config/manifest.h"
#include "runtime/factory.h"
#include "support/error.h"

namespace ferno {

// The `update` command; the root adds it only when the manifest has an update.github section.
std::unique_ptr<cli::Command> updateCmd(std::shared_ptr<const runtime::Factory> f);

// The whole update: look up, compare the release with `current` (the running version), confirm
// (unless `yes`), download, verify, unpack, replace.
Status runGitHubUpdate(cli::Command& cmd, const config::Manifest& manifest, const std::string& current, bool yes);

// Prints the question to the command's output and reads one line from its input: only y or yes (any
// case) confirm, and the end of the input is a no. Fails when reading fails or is interrupted.
Result<bool> confirmUpdate(cli::Command& cmd, std::string_view name, std::string_view current,
                           std::string_view latest);

// The asset name from the manifest's template with the fields .Name, .Version, .Tag, .OS and .Arch.
Result<std::string> renderUpdateAssetName(std::string_view name, std::string_view tmpl, std::string_view tag);

}  // namespace ferno
