// Completion candidates for a partly typed command line.
#include <memory>

#include "cli/builtins.h"
#include "cli/completion_engine.h"
#include "cli/parse.h"
#include "support/out_stream.h"

namespace ferno::cli {

namespace {

// Text without a newline comes back whole, because find then returns npos and substr takes
// everything.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The part before the first tab. A candidate without a tab is all value.
std::string_view valuePart(std::string_view candidate) { return candidate.substr(0, candidate.find('\t')); }

// Filters candidates by the typed prefix and formats them as output lines, in the order they are
// added and without removing duplicates. The prefix is held as a view, so the text behind it must
// outlive the collector.
class Collector {
 public:
  Collector(std::string_view prefix, bool withDescriptions) : prefix_(prefix), withDescriptions_(withDescriptions) {}

  // Adds `value` when it starts with the typed prefix; `shownPrefix` is put in front of it.
  void add(std::string_view candidate, std::string_view shownPrefix = {}) {
    // Only the value is compared with the prefix, so words in a description cannot cause a match.
    const std::string_view value = valuePart(candidate);
    if (!value.starts_with(prefix_)) return;
    std::string line(shownPrefix);
    line += value;
    // A value shorter than its candidate means that there was a tab, with a description after it.
    if (withDescriptions_ && value.size() < candidate.size()) {
      // The output has one candidate per line, so a description of several lines would make its
      // later lines look like further candidates.
      const std::string desc = firstLine(std::string(candidate.substr(value.size() + 1)));
      if (!desc.empty()) line += "\t" + desc;
    }
    out_.push_back(std::move(line));
  }

  // Moves the lines out, so it is meant as the last call on a collector.
  std::vector<std::string> take() { return std::move(out_); }

 private:
  std::string_view prefix_;
  bool withDescriptions_;
  std::vector<std::string> out_;
};

// Flag names as typed: "--name" (and "-x" unless "--" was typed), with the help text.
void addFlagNames(Command& cmd, std::string_view toComplete, Collector& out) {
  for (Flag* flag : cmd.allFlags()) {
    if (flag->hidden()) continue;
    // A flag already given is offered again only when it may repeat.
    if (flag->changed() && !flag->isList()) continue;
    const std::string desc = "\t" + flag->usage();
    out.add("--" + flag->name() + desc);
    if (flag->shorthand() && !toComplete.starts_with("--")) out.add(std::string("-") + flag->shorthand() + desc);
  }
}

// Candidates for a flag's value. The flag's own completion function comes first, then the
// command's source, and without either the shell falls back to file names. Once one of them has
// answered, file names stay off, even if no candidate fits the prefix.
CompletionResult flagValues(Command& cmd, Flag& flag, const std::vector<std::string>& args,
                            std::string_view toComplete, std::string_view shownPrefix, bool withDescriptions) {
  std::vector<std::string> candidates;
  if (flag.completion()) {
    candidates = flag.completion()(cmd, args, toComplete);
  } else if (auto fromSource = cmd.sourceFlagCompletion(flag)) {
    candidates = std::move(*fromSource);
  } else {
    return {{}, kCompDefault};
  }
  Collector out(toComplete, withDescriptions);
  for (const auto& candidate : candidates) out.add(candidate, shownPrefix);
  return {out.take(), kCompNoFileComp};
}

}  // namespace

CompletionResult complete(Command& root, const std::vector<std::string>& words, std::string_view toComplete,
                          bool withDescriptions) {
  // Must come before the search below, so that "help" can be found as a target and offered as a
  // child.
  detail::ensureHelpCommand(root);
  detail::Target target = detail::findTarget(root, words);
  Command& cmd = *target.command;

  // A flag written last without its value is waiting for the word being completed.
  Flag* pending = nullptr;
  std::vector<std::string> tokens = target.rest;
  bool afterDash = std::find(tokens.begin(), tokens.end(), "--") != tokens.end();
  if (!afterDash && !cmd.disableFlagParsing() && !tokens.empty() &&
      detail::flagTakesNextArgument(cmd, tokens.back())) {
    const std::string& last = tokens.back();
    // For a long flag the whole name after "--" is looked up. In a group of short flags such as
    // "-vo" it is the last letter, "o", that waits for a value.
    pending = last.starts_with("--") ? cmd.lookupFlag(last.substr(2)) : cmd.lookupShorthand(last.back());
    // Taken out before parsing, as the flag has no value yet and would count as incomplete there.
    tokens.pop_back();
  }

  std::vector<std::string> args;
  if (cmd.disableFlagParsing()) {
    args = tokens;
  } else {
    // Parse what was typed so that completion functions see the flag values.
    auto parsed = detail::parseFlags(cmd, tokens, {.notices = nullptr, .lenient = true});
    // If parsing fails even in lenient mode, args stays empty and completion goes on without
    // positional arguments.
    if (parsed) args = std::move(*parsed);
  }

  if (pending) return flagValues(cmd, *pending, args, toComplete, {}, withDescriptions);
  if (cmd.disableFlagParsing()) return {{}, kCompDefault};

  if (!afterDash && toComplete.starts_with("-")) {
    if (toComplete.starts_with("--") && toComplete.find('=') != std::string_view::npos) {
      // For "--output=js", eq is 8, the name is the 6 characters "output", and the values are
      // matched against "js". The shown prefix "--output=" then turns "json" into "--output=json",
      // the whole word as typed.
      const auto eq = toComplete.find('=');
      Flag* flag = cmd.lookupFlag(toComplete.substr(2, eq - 2));
      if (!flag || flag->hidden()) return {{}, kCompNoFileComp};
      return flagValues(cmd, *flag, args, toComplete.substr(eq + 1), toComplete.substr(0, eq + 1),
                        withDescriptions);
    }
    Collector out(toComplete, withDescriptions);
    addFlagNames(cmd, toComplete, out);
    return {out.take(), kCompNoFileComp};
  }

  Collector out(toComplete, withDescriptions);
  bool known = false;  // whether anything defines what may come here
  // Subcommand names fit only while no positional argument has been given. The command's own
  // argument values are added to them below, not used in their place.
  if (cmd.hasSubCommands() && args.empty()) {
    known = true;
    for (const ChildSummary& c : cmd.childSummaries())
      if (c.available || c.name == "help") out.add(c.name + "\t" + c.shortHelp);
  }
  if (cmd.argsCompletion()) {
    known = true;
    for (const auto& v : cmd.argsCompletion()(cmd, args, toComplete)) out.add(v);
  }
  std::vector<std::string> candidates = out.take();
  // Nothing else to offer: the required flags still missing.
  if (candidates.empty() && toComplete.empty()) {
    // Reached only with an empty word, so the prefix lets each of the flags through that passes
    // the test below.
    Collector required(toComplete, withDescriptions);
    for (Flag* flag : cmd.allFlags())
      if (flag->required() && !flag->changed() && !flag->hidden()) required.add("--" + flag->name() + "\t" + flag->usage());
    candidates = required.take();
    if (!candidates.empty()) known = true;
  }
  return {std::move(candidates), known ? kCompNoFileComp : kCompDefault};
}

std::unique_ptr<Command> newCompleteRequestCommand(std::string_view name) {
  const bool withDescriptions = name != kCompleteNoDescCommand;
  auto cmd = newCommand(std::string(name) + " [command-line words to complete]",
                        "Request shell completion choices for the given command line");
  cmd->setHidden();
  // The words being completed may contain flags of other commands. They have to arrive as plain
  // arguments, not be parsed as flags of this command.
  cmd->setDisableFlagParsing();
  cmd->setRun([withDescriptions](Command& self, const std::vector<std::string>& args) -> Status {
    std::vector<std::string> words = args;
    std::string toComplete;
    // The last argument is the word being typed, which is empty after a space. The arguments
    // "get", "--out" become the words "get" and the partial word "--out". With no arguments at
    // all, the root is completed with an empty word.
    if (!words.empty()) {
      toComplete = words.back();
      words.pop_back();
    }
    const CompletionResult result = complete(self.root(), words, toComplete, withDescriptions);
    OutStream& out = self.out();
    for (const auto& line : result.candidates) out << line << "\n";
    // The directive has to be the last line printed, because the shell scripts find it by its
    // position.
    out << ":" << result.directive << "\n";
    return {};
  });
  return cmd;
}

}  // namespace ferno::cli
