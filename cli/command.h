#pragma once
// A node of the command tree: name line, help texts, flags, children and a run step. The root is
// executed with an argument list; it finds the command the words name, parses the flags, checks
// arguments and required flags, and runs the step (or prints help).
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/context.h"
#include "cli/flag.h"
#include "cli/flag_set.h"
#include "cli/global_flags.h"
#include "support/error.h"
#include "support/in_stream.h"
#include "support/out_stream.h"

namespace ferno::cli {

class Command;

// A run step: the command that runs and its positional arguments (flags already parsed).
using RunFunc = std::function<Status(Command& cmd, const std::vector<std::string>& args)>;
// Checks the positional arguments before the run step (see cli/args.h for the standard ones).
using ArgsValidator = std::function<Status(Command& cmd, const std::vector<std::string>& args)>;

// A heading in the parent's help under which its children with this id are listed.
struct CommandGroup {
  std::string id;
  std::string title;  // shown as the heading, e.g. "Modules:"
};

// What a listing shows of a child: its name, its one-line help, its help group, and whether it
// shows in help listings (see Command::isAvailable).
struct ChildSummary {
  std::string name;
  std::string shortHelp;
  std::string groupId;
  bool available = false;
};

// Makes a command's children when they are needed, for a command whose children cost more to make
// than a short run should pay (a module's operations). The tree asks it only through the
// non-const Command::child and Command::makeChildren; readers see the children made so far, and
// listings (help, completion) the others through the source's summaries.
class ChildSource {
 public:
  virtual ~ChildSource() = default;
  // The names of the children it makes, in their order.
  virtual std::vector<std::string_view> names() const = 0;
  // The child of that name, complete with its flags; nullptr for a name it does not make.
  virtual std::unique_ptr<Command> make(std::string_view name) const = 0;
  // Whether one of its children shows in help listings (see Command::isAvailable).
  virtual bool anyAvailable() const = 0;
  // Each child's summary, in the order of names(), without making the children: help and
  // completion list a group's operations and make none of them.
  virtual std::vector<ChildSummary> summaries() const = 0;
  // Values for `flag` of `child` (its child number `index`, as in names()) while the shell
  // completes a flag that has no completion of its own; nullopt when it knows none. An empty list
  // says that nothing fits, so the shell falls back to nothing else either (no file names).
  virtual std::optional<std::vector<std::string>> completeFlag(std::size_t index, Command& child, Flag& flag) const {
    (void)index;
    (void)child;
    (void)flag;
    return std::nullopt;
  }
};

// What executeReportingCommand reports: the command that was found (nullptr when none could be)
// and the outcome.
struct Execution {
  Command* command = nullptr;
  Status status;
};

class Command {
 public:
  explicit Command(std::string use = {}, std::string shortHelp = {});
  ~Command();
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  // --- Description. Setters return the command for chaining.
  // The name line: "show <path...>"; its first word is the name.
  const std::string& use() const { return use_; }
  std::string name() const;
  std::string_view nameView() const { return std::string_view(use_).substr(0, nameSize_); }  // without a copy
  Command& setAliases(std::vector<std::string> aliases);
  const std::vector<std::string>& aliases() const { return aliases_; }
  // Whether `word` is this command's name or one of its aliases.
  bool isNamed(std::string_view word) const;
  const std::string& shortHelp() const { return short_; }
  Command& setLong(std::string text);
  const std::string& longHelp() const;
  Command& setExample(std::string text);
  const std::string& example() const;
  Command& setHidden(bool hidden = true);
  bool hidden() const { return hidden_; }
  // Running a deprecated command prints `Command "x" is deprecated, <message>` to err().
  Command& setDeprecated(std::string message);
  const std::string& deprecated() const;
  Command& setGroupId(std::string id);
  const std::string& groupId() const { return groupId_; }
  Command& setAnnotation(std::string key, std::string value);
  const std::map<std::string, std::string>& annotations() const;
  // With a version, the command gets -v/--version ("version for <name>") printing the template.
  // (Every command has -h/--help, "help for <name>".) Each built-in flag gives its one-letter form
  // to a flag of the command's own that asks for it.
  Command& setVersion(std::string version);
  const std::string& version() const;
  // Supports {{.Use}}, {{.Name}}, {{.CommandPath}}, {{.Short}} and {{.Version}}; default
  // "{{.Name}} version {{.Version}}\n".
  Command& setVersionTemplate(std::string tmpl);
  std::string versionText() const;

  // --- Behaviour.
  Command& setRun(RunFunc run);
  bool runnable() const { return static_cast<bool>(run_); }
  // Runs before the run step of this command and of its descendants; the nearest one wins.
  Command& setPersistentPreRun(RunFunc hook);
  Command& setArgsValidator(ArgsValidator validator);
  // Completion of positional arguments.
  Command& setArgsCompletion(CompletionFunc fn);
  const CompletionFunc& argsCompletion() const;
  // A failing command prints no usage text when this or an ancestor silences usage.
  Command& setSilenceUsage(bool silence = true);
  bool silenceUsage() const { return silenceUsage_; }
  // The framework prints no "Error: ..." line when this or an ancestor silences errors.
  Command& setSilenceErrors(bool silence = true);
  bool silenceErrors() const { return silenceErrors_; }
  // Every word after the command path goes to the run step as an argument, flags included.
  Command& setDisableFlagParsing(bool disable = true);
  bool disableFlagParsing() const { return disableFlagParsing_; }

  // --- Tree.
  // Children made by `source` when they are needed (see ChildSource), besides those added. The
  // children of a source set before are made first and kept as added ones.
  Command& setChildSource(std::shared_ptr<const ChildSource> source);
  // Takes ownership; returns the added child.
  Command& addCommand(std::unique_ptr<Command> child);
  Command* parent() const { return parent_; }
  Command& root();
  const Command& root() const;
  // The children made so far, sorted by name.
  std::vector<Command*> commands() const;
  // Every child as a listing shows it, sorted by name: those made so far, and the rest of the
  // source's from its summaries, which makes none.
  std::vector<ChildSummary> childSummaries() const;
  bool hasSubCommands() const { return source_ || !children_.empty(); }
  // The child made so far whose name or alias is `word`, or nullptr.
  Command* findChild(std::string_view word) const;
  // The child whose name or alias is `word`, made by the child source if need be (an alias, or a
  // name the source does not know, needs every child made); nullptr when there is none.
  Command* child(std::string_view word);
  // Makes every child the source has not made yet, in the source's order.
  Command& makeChildren();
  // The same here and below: the whole tree, for tools that walk it.
  Command& makeTree();
  // Follows `path` (names or aliases) down from this command, making children as `child` does;
  // nullptr when a word does not resolve.
  Command* findCommand(const std::vector<std::string>& path);
  // What the child source that made this command offers for its `flag` (ChildSource::completeFlag);
  // nullopt for a command no source made.
  std::optional<std::vector<std::string>> sourceFlagCompletion(Flag& flag);
  // Names from the root down, separated by blanks: "vorn keys get-key".
  std::string commandPath() const;
  // The parent's path and this command's name line, plus " [flags]" when it has flags.
  std::string useLine() const;
  // Whether the command shows up in help listings: not hidden, not deprecated, and runnable or
  // with such a child of its own.
  bool isAvailable() const;

  Command& addGroup(std::string id, std::string title);
  const std::vector<CommandGroup>& groups() const;
  bool hasGroup(std::string_view id) const;

  // --- Flags.
  // Flags of this command only.
  FlagSet& flags();
  const FlagSet& flags() const;
  // Flags of this command that all its descendants inherit.
  FlagSet& persistentFlags();
  const FlagSet& persistentFlags() const;
  // Looks in the local flags, the own persistent flags, then the persistent flags of each ancestor.
  Flag* lookupFlag(std::string_view name) const;
  Flag* lookupShorthand(char shorthand) const;
  bool flagChanged(std::string_view name) const;
  // Own local and persistent flags ("Flags:" in help).
  std::vector<Flag*> localFlags() const;
  // Persistent flags of the ancestors not shadowed by a nearer flag ("Global Flags:" in help).
  std::vector<Flag*> inheritedFlags() const;
  // All flags the command accepts.
  std::vector<Flag*> allFlags() const;

  // --- Input and output. Unset streams are taken from the parent; the root defaults to the
  // process streams. The references must outlive the command.
  Command& setArgs(std::vector<std::string> args);
  const std::vector<std::string>& args() const { return args_; }
  Command& setOut(OutStream& out);
  Command& setErr(OutStream& err);
  Command& setIn(InStream& in);
  OutStream& out() const;
  OutStream& err() const;
  InStream& in() const;

  // The cancellation context: the nearest one set on this command or an ancestor, else the root's
  // background context.
  Command& setContext(Context ctx);
  const Context& context() const;

  // --- Execution. Called on any command, these run the whole tree from its root with the root's
  // argument list. The status is the parse error, the argument or required-flag error, or the run
  // step's error; printing help or the version is success.
  Status execute();
  Execution executeReportingCommand();

  // --- Help.
  // Long (or short) text, a blank line, then the usage text.
  std::string helpString() const;
  // "Usage:" and the sections after it.
  std::string usageString() const;

 private:
  std::string use_;
  std::size_t nameSize_ = 0;  // the name is use_'s first word; looked up often while mounting
  std::vector<std::string> aliases_;
  std::string short_;
  std::string long_;
  std::string example_;
  bool hidden_ = false;
  std::string groupId_;

  // What few commands set (the root's version, groups and persistent flags, annotations, ...),
  // kept apart and made on first write, so that the many commands that set none stay small: a
  // short run builds dozens of commands, and each page of memory it touches costs it time.
  struct Extras;
  std::unique_ptr<Extras> extras_;
  Extras& extras();  // made when missing
  const Extras& extrasOrEmpty() const;

  RunFunc run_;
  ArgsValidator argsValidator_;
  bool silenceUsage_ = false;
  bool silenceErrors_ = false;
  bool disableFlagParsing_ = false;

  Command* parent_ = nullptr;
  std::vector<std::unique_ptr<Command>> children_;
  std::shared_ptr<const ChildSource> source_;
  std::size_t sourceIndex_ = SIZE_MAX;  // this command's place among the children of its parent's source
  bool sourceDone_ = false;             // every child of the source is made
  Command* makeFromSource(std::string_view name, std::size_t index);

  FlagSet flags_;
  friend void addGlobalFlags(Command& root, std::string_view hostEnv, std::vector<std::string> outputFormats);
  friend const GlobalFlags& globalFlags(const Command& cmd);
  Flag* helpFlag_ = nullptr;  // built-in --help, the first flag of flags_
  Flag* versionFlag_ = nullptr;  // built-in --version, in flags_ once there is a version

  std::vector<std::string> args_;
  OutStream* out_ = nullptr;
  OutStream* err_ = nullptr;
  InStream* in_ = nullptr;
  // Set by setContext; most commands have none. A command asked for a context with none set on it
  // or above hands out a background one of its own, made once, which does not count as set (the
  // command may later get a parent whose context it must then see).
  std::unique_ptr<Context> context_;
  mutable std::unique_ptr<Context> background_;
  mutable std::once_flag backgroundOnce_;
};

// The name a use line gives its command: the line's first word.
std::string_view commandName(std::string_view use);

// A new command owned by the caller until added to a parent.
inline std::unique_ptr<Command> newCommand(std::string use, std::string shortHelp = {}) {
  return std::make_unique<Command>(std::move(use), std::move(shortHelp));
}

}  // namespace ferno::cli
