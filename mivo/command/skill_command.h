#pragma once
// The `skill` command group with `install`: the installer reached from any program of the framework.
#include <memory>
#include <string>

#include "cli/command.h"
#include "mivo/problem.h"
#include "mivo/skill_bundle.h"
#include "support/in_stream.h"
#include "support/out_stream.h"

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
  ferno::InStream* In = nullptr;   // none: the command's input stream
  ferno::OutStream* Out = nullptr;  // none: the command's output stream
  ferno::OutStream* Err = nullptr;  // none: the command's error stream
};

std::unique_ptr<ferno::cli::Command> NewSkillCommand(const Options& options);
std::unique_ptr<ferno::cli::Command> NewInstallCommand(const Options& options);

}  // namespace mivo::command
