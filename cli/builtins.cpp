/*
 * Supplies the help command, which finds the command named by its arguments and prints that
 * command's help, and completes those arguments with child names.
 */
#include "cli/builtins.h"

#include "support/out_stream.h"

#include "support/quote.h"

namespace ferno::cli::detail {

void ensureHelpCommand(Command& root) {
  // A help command already present is kept, so calling this again adds no second one.
  if (!root.hasSubCommands() || root.findChild("help")) return;
  root.addCommand(newHelpCommand(root));
}

std::unique_ptr<Command> newHelpCommand(const Command& root) {
  auto help = newCommand("help [command]", "Help about any command");
  help->setLong("Help provides help for any command in the application.\nSimply type " + root.name() +
                " help [path to command] for full details.");
  help->setRun([](Command& self, const std::vector<std::string>& args) -> Status {
    Command* target = self.root().findCommand(args);
    // The words are joined again so that the error shows the whole path as typed.
    if (!target) {
      std::string topic;
      for (const auto& a : args) topic += (topic.empty() ? "" : " ") + a;
      return failf("unknown help topic {}", quote(topic));
    }
    // makeChildren runs before the help text is made, and likewise before completion reads the
    // children below.
    self.out() << target->makeChildren().helpString();
    return {};
  });
  help->setArgsCompletion([](Command& self, const std::vector<std::string>& args, std::string_view) {
    std::vector<std::string> names;
    Command* at = self.root().findCommand(args);
    // An unknown path offers no completions instead of an error.
    if (!at) return names;
    for (const Command* c : at->makeChildren().commands())
      if (c->isAvailable() || c->name() == "help") names.push_back(c->name() + "\t" + c->shortHelp());
    return names;
  });
  return help;
}

}  // namespace ferno::cli::detail
