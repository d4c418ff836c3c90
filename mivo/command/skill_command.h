#pragma once
// The `skill` command group with `install`: the installer reached from any program of the framework.
#include <iosfwd>
#include <memory>
#include <string>

#include "cli/command.h"
#include "mivo/problem.h"
#include "mivo/skill_bundle.h"

namespace mivo::command {

// What the embedding program gives the adapter; empty fields take the platform's or the command's.
struct Options {
  std::string AppID{};  // owner id written into the metadata
  SkillBundle Bundle{};
  Scope DefaultScope{};  // empty: "user"
  std::string Home{};
  std::string CWD{};
  std::string HostsFile{};  // empty: the compiled-in registry
  std::string CurrentAgent{};
  bool StdinTTY = false;
  std::istream* In = nullptr;   // none: the command's input stream
  std::ostream* Out = nullptr;  // none: the command's output stream
  std::ostream* Err = nullptr;  // none: the command's error stream
};

std::unique_ptr<ferno::cli::Command> NewSkillCommand(const Options& options);
std::unique_ptr<ferno::cli::Command> NewInstallCommand(const Options& options);

}  // namespace mivo::command
