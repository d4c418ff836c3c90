// Command trees for catalog tests: operation commands under group commands, each with its entry.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "catalog/catalog_tree.h"
#include "cli/command.h"
#include "model/spec.h"

namespace ferno::catalog::testing {

inline constexpr std::string_view kService = "Test Service";

// Adds an operation command named after the spec's Use under the group command `group` (created
// when missing) and attaches the spec's entry; returns the operation command.
inline cli::Command& addOperation(cli::Command& root, const std::string& group, const model::CommandSpec& spec) {
  cli::Command* parent = root.findChild(group);
  if (!parent) parent = &root.addCommand(cli::newCommand(group, group + " operations"));
  cli::Command& cmd = parent->addCommand(cli::newCommand(std::string(spec.Use), std::string(spec.Short)));
  std::vector<std::string> aliases(spec.Aliases.begin(), spec.Aliases.end());
  cmd.setAliases(std::move(aliases));
  EXPECT_TRUE(AttachCatalogCommand(cmd, kService, spec));
  return cmd;
}

// The paths of entries, for readable comparisons.
template <class Entries, class PathOf>
std::vector<std::string> pathsOf(const Entries& entries, PathOf pathOf) {
  std::vector<std::string> out;
  for (const auto& e : entries) {
    std::string joined;
    for (const std::string& word : pathOf(e)) joined += (joined.empty() ? "" : " ") + word;
    out.push_back(joined);
  }
  return out;
}

}  // namespace ferno::catalog::testing
