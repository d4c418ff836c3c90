// Running a command tree: find the command, parse flags, handle help and version, check arguments
// and required flags, then run.
#include <algorithm>
#include "support/out_stream.h"

#include "cli/builtins.h"
#include "cli/command.h"
#include "cli/command_extras.h"
#include "cli/completion_engine.h"
#include "cli/parse.h"
#include "cli/suggest.h"
#include "support/quote.h"

namespace ferno::cli {

namespace {

bool errorsSilenced(const Command& cmd) {
  for (const Command* c = &cmd; c; c = c->parent())
    if (c->silenceErrors()) return true;
  return false;
}

bool usageSilenced(const Command& cmd) {
  for (const Command* c = &cmd; c; c = c->parent())
    if (c->silenceUsage()) return true;
  return false;
}

// Suggestions weigh every child's names and aliases, so they make the children not made yet (help
// and usage list them from the child source's summaries instead).
Error unknownCommand(Command& cmd, const std::string& word) {
  cmd.makeChildren();
  std::string text = fmt::format("unknown command {} for {}", quote(word), quote(cmd.commandPath()));
  const auto suggestions = detail::suggestionsFor(cmd, word);
  if (!suggestions.empty()) {
    text += "\n\nDid you mean this?\n";
    for (const auto& s : suggestions) text += "\t" + s + "\n";
  }
  return Error(std::move(text));
}

Status checkRequiredFlags(const Command& cmd) {
  std::vector<std::string> missing;
  for (const Flag* f : cmd.allFlags())
    if (f->required() && !f->changed()) missing.push_back(f->name());
  if (missing.empty()) return {};
  std::sort(missing.begin(), missing.end());
  std::string names;
  for (const auto& name : missing) names += (names.empty() ? "" : ", ") + quote(name);
  return failf("required flag(s) {} not set", names);
}

// A flag refused while the tree was built (a name or one-letter form defined twice) fails every run
// of the commands that would have had it.
Status checkFlagDefinitions(const Command& cmd) {
  if (auto ok = cmd.flags().status(); !ok) return ok;
  for (const Command* c = &cmd; c; c = c->parent())
    if (auto ok = c->persistentFlags().status(); !ok) return ok;
  return {};
}

}  // namespace

Status Command::execute() { return executeReportingCommand().status; }

Execution Command::executeReportingCommand() {
  Command& top = root();
  const std::vector<std::string> args = top.args_;  // a copy: a run step may execute the tree again

  detail::ensureHelpCommand(top);
  if (!args.empty() && (args[0] == kCompleteCommand || args[0] == kCompleteNoDescCommand) &&
      !top.findChild(args[0]))
    top.addCommand(newCompleteRequestCommand(args[0]));

  detail::Target target = detail::findTarget(top, args);
  Command& cmd = *target.command;

  bool unknown = false;
  Status status = [&]() -> Status {
    if (!cmd.deprecated().empty())
      cmd.err() << "Command " << quote(cmd.name()) << " is deprecated, " << cmd.deprecated() << "\n";

    if (auto ok = checkFlagDefinitions(cmd); !ok) return ok;

    std::vector<std::string> positional;
    if (cmd.disableFlagParsing()) {
      positional = target.rest;
    } else {
      auto parsed = detail::parseFlags(cmd, target.rest, {.notices = &cmd.err(), .lenient = false});
      if (!parsed) return fail(parsed.error());
      positional = std::move(*parsed);
    }

    // A command that only groups others does not take words of its own.
    if (!cmd.runnable() && cmd.hasSubCommands() && !positional.empty()) {
      unknown = true;
      return fail(unknownCommand(cmd, positional[0]));
    }

    if (!cmd.disableFlagParsing()) {
      if (cmd.helpFlag_->value<bool>()) {
        cmd.out() << cmd.helpString();
        return {};
      }
      if (!cmd.version().empty() && cmd.versionFlag_->value<bool>()) {
        cmd.out() << cmd.versionText();
        return {};
      }
    }
    if (!cmd.runnable()) {
      cmd.out() << cmd.helpString();
      return {};
    }

    if (cmd.argsValidator_) {
      if (auto ok = cmd.argsValidator_(cmd, positional); !ok) return ok;
    }
    if (auto ok = checkRequiredFlags(cmd); !ok) return ok;

    for (Command* c = &cmd; c; c = c->parent_) {
      if (const RunFunc& hook = c->extrasOrEmpty().persistentPreRun) {
        if (auto ok = hook(cmd, positional); !ok) return ok;
        break;
      }
    }
    return cmd.run_(cmd, positional);
  }();

  if (!status) {
    if (!errorsSilenced(cmd)) {
      cmd.err() << "Error: " << terminalSafe(status.error().text(), LineBreaks::Keep) << "\n";
      if (unknown) cmd.err() << "Run '" << cmd.commandPath() << " --help' for usage.\n";
    }
    if (!unknown && !usageSilenced(cmd)) cmd.err() << cmd.usageString() << "\n";
  }
  return Execution{&cmd, std::move(status)};
}

}  // namespace ferno::cli
