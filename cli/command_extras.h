#pragma once
// The rarely set parts of a command (see Command::extras_), for the files that implement Command.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cli/command.h"

namespace ferno::cli {

struct Command::Extras {
  std::string deprecated;
  std::map<std::string, std::string> annotations;
  std::string version;
  std::string versionTemplate;
  RunFunc persistentPreRun;
  CompletionFunc argsCompletion;
  std::vector<CommandGroup> groups;
  FlagSet persistentFlags;
  GlobalFlags globalFlags;  // bound to the global flags when this is a root with them
};

}  // namespace ferno::cli
