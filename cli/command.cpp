/*
 * Holds the state of a command tree's nodes and answers questions about them: which child a word
 * names, which flags, streams and context apply, and what a listing shows. A parent owns its
 * children and each child points back up, so flag, stream and context lookups climb from the
 * command towards the root and the nearest setting wins. Children are either added or made on
 * demand by the child source, with sourceIndex_ and sourceDone_ recording what exists already.
 * Rarely set values are written through extras() and read through extrasOrEmpty(), so reading them
 * allocates nothing on the command.
 */
#include "cli/command.h"

#include <algorithm>

#include "cli/command_extras.h"
#include "support/made_on_write.h"
#include "support/standard_streams.h"

namespace ferno::cli {

// The result is a view into `use`, valid as long as that text is. "show <path...>" stops at n = 4
// and gives "show"; an empty line, or one that starts with a blank, gives an empty name.
std::string_view commandName(std::string_view use) {
  std::size_t n = 0;
  while (n < use.size() && use[n] != ' ' && use[n] != '\t' && use[n] != '\n') ++n;
  return use.substr(0, n);
}

namespace {

// "help for <name>": built in one allocation, as every command of a run builds one (measured with
// replaceAll's room: 2,600 of the 443,000 instructions of `vorn --version` went to the others).
std::string builtInUsage(std::string_view what, std::string_view name) {
  std::string usage;
  usage.reserve(what.size() + name.size());
  return usage.append(what).append(name);
}

}  // namespace

// nameSize_ is computed from use_, not from the moved-from parameter, which works because use_ is
// declared first in the class. The help flag is added before the caller can add flags of its own,
// and its address is kept so that execution reads it without a lookup.
Command::Command(std::string use, std::string shortHelp)
    : use_(std::move(use)), nameSize_(commandName(use_).size()), short_(std::move(shortHelp)) {
  helpFlag_ = &flags_.add<bool>({"help", 'h'}, false, builtInUsage("help for ", nameView())).markBuiltIn();
}

Command::Extras& Command::extras() { return madeOnWrite(extras_); }

const Command::Extras& Command::extrasOrEmpty() const { return readOrEmpty(extras_); }

const std::string& Command::deprecated() const { return extrasOrEmpty().deprecated; }
const std::string& Command::version() const { return extrasOrEmpty().version; }
const CompletionFunc& Command::argsCompletion() const { return extrasOrEmpty().argsCompletion; }
const std::vector<CommandGroup>& Command::groups() const { return extrasOrEmpty().groups; }

// Defined here and not in the header, because destroying the unique_ptr to Extras needs the
// complete type, which command_extras.h supplies.
Command::~Command() = default;

std::string Command::name() const { return std::string(nameView()); }

Command& Command::setAliases(std::vector<std::string> aliases) {
  aliases_ = std::move(aliases);
  return *this;
}

bool Command::isNamed(std::string_view word) const {
  if (nameView() == word) return true;
  return std::find(aliases_.begin(), aliases_.end(), word) != aliases_.end();
}

Command& Command::setLong(std::string text) {
  long_ = std::move(text);
  return *this;
}

Command& Command::setExample(std::string text) {
  example_ = std::move(text);
  return *this;
}

Command& Command::setHidden(bool hidden) {
  hidden_ = hidden;
  return *this;
}

Command& Command::setDeprecated(std::string message) {
  extras().deprecated = std::move(message);
  return *this;
}

Command& Command::setGroupId(std::string id) {
  groupId_ = std::move(id);
  return *this;
}

Command& Command::setAnnotation(std::string key, std::string value) {
  extras().annotations[std::move(key)] = std::move(value);
  return *this;
}

const std::map<std::string, std::string>& Command::annotations() const { return extrasOrEmpty().annotations; }

const std::string& Command::longHelp() const { return long_; }

const std::string& Command::example() const { return example_; }

FlagSet& Command::flags() { return flags_; }

const FlagSet& Command::flags() const { return flags_; }

// Asking through a non-const command creates the extras even if nothing is added; the lookups
// below are const and so use the overload that creates nothing.
FlagSet& Command::persistentFlags() { return extras().persistentFlags; }

const FlagSet& Command::persistentFlags() const { return extrasOrEmpty().persistentFlags; }

Command& Command::setVersion(std::string version) {
  extras().version = std::move(version);
  // The flag is added once, at the first non-empty version; later calls only replace the text, as
  // a second definition would be refused. Clearing the version leaves the flag defined, so
  // execution tests the version text first, which also ensures that versionFlag_ is set when it is
  // read.
  if (!extras_->version.empty() && !versionFlag_) {
    versionFlag_ = &flags_.add<bool>({"version", 'v'}, false, builtInUsage("version for ", nameView())).markBuiltIn();
  }
  return *this;
}

Command& Command::setVersionTemplate(std::string tmpl) {
  extras().versionTemplate = std::move(tmpl);
  return *this;
}

// Expands the template in one pass from left to right. Inserted values are not scanned again, so a
// short help containing "{{.Name}}" comes out as written. With name "vorn" and version "1.2" the
// default gives "vorn version 1.2" and a line break.
std::string Command::versionText() const {
  const Extras& x = extrasOrEmpty();
  std::string text = x.versionTemplate.empty() ? "{{.Name}} version {{.Version}}\n" : x.versionTemplate;
  const std::pair<std::string_view, std::string> fields[] = {
      {"{{.Use}}", use_},         {"{{.Name}}", name()},   {"{{.CommandPath}}", commandPath()},
      {"{{.Short}}", short_},     {"{{.Version}}", x.version},
  };
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& [key, value] : fields) {
      // Near the end of the text substr returns fewer characters than the key has, so the
      // comparison fails without reading past the end.
      if (std::string_view(text).substr(i, key.size()) == key) {
        out += value;
        i += key.size();
        replaced = true;
        break;
      }
    }
    // Text that matches no key, unknown placeholders included, is copied one character at a time.
    if (!replaced) out += text[i++];
  }
  return out;
}

Command& Command::setRun(RunFunc run) {
  run_ = std::move(run);
  return *this;
}

Command& Command::setPersistentPreRun(RunFunc hook) {
  extras().persistentPreRun = std::move(hook);
  return *this;
}

Command& Command::setArgsValidator(ArgsValidator validator) {
  argsValidator_ = std::move(validator);
  return *this;
}

Command& Command::setArgsCompletion(CompletionFunc fn) {
  extras().argsCompletion = std::move(fn);
  return *this;
}

Command& Command::setSilenceUsage(bool silence) {
  silenceUsage_ = silence;
  return *this;
}

Command& Command::setSilenceErrors(bool silence) {
  silenceErrors_ = silence;
  return *this;
}

Command& Command::setDisableFlagParsing(bool disable) {
  disableFlagParsing_ = disable;
  return *this;
}

Command& Command::setChildSource(std::shared_ptr<const ChildSource> source) {
  // The children of a source set before stay: made now, they count as added ones.
  makeChildren();
  // An index left over from the old source would make makeChildren take the new source's child at
  // that place as already made, and would send flag completion to the wrong source.
  for (const auto& c : children_) c->sourceIndex_ = SIZE_MAX;
  source_ = std::move(source);
  sourceDone_ = false;
  return *this;
}

// `child` must not be null. The returned reference stays valid while children_ grows, since the
// vector moves the owning pointers and not the commands.
Command& Command::addCommand(std::unique_ptr<Command> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
  return *children_.back();
}

// Needs a source, and relies on the caller to have checked that this child is not made yet. With
// children of index 0 and 3 present, index 1 goes in just before 3; added children carry SIZE_MAX
// and are passed over. When no higher index exists the child goes to the end.
Command* Command::makeFromSource(std::string_view name, std::size_t index) {
  std::unique_ptr<Command> made = source_->make(name);
  if (!made) return nullptr;
  made->parent_ = this;
  made->sourceIndex_ = index;
  // In the source's order among the children made from it, so listings do not depend on which
  // child a run happened to make first.
  auto at = std::find_if(children_.begin(), children_.end(),
                         [&](const auto& c) { return c->sourceIndex_ != SIZE_MAX && c->sourceIndex_ > index; });
  return children_.insert(at, std::move(made))->get();
}

std::optional<std::vector<std::string>> Command::sourceFlagCompletion(Flag& flag) {
  if (parent_ == nullptr || !parent_->source_ || sourceIndex_ == SIZE_MAX) return std::nullopt;
  return parent_->source_->completeFlag(sourceIndex_, *this, flag);
}

// Goes from cheap to costly: names of children already made, then the one source child of that
// name, then all of them for an alias. Checking the source's names before any alias lets a name
// win over the alias of a child that happens to be made already. A listed name for which the
// source returns null ends the search with nullptr.
Command* Command::child(std::string_view word) {
  for (const auto& c : children_)
    if (c->nameView() == word) return c.get();
  if (source_ && !sourceDone_ && !word.empty()) {
    const std::vector<std::string_view> names = source_->names();
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == word) return makeFromSource(word, i);
  }
  makeChildren();
  return findChild(word);
}

Command& Command::makeChildren() {
  if (!source_ || sourceDone_) return *this;
  // Set before the loop, so a child the source fails to make is not asked for again by a later
  // call. The source itself is kept, as sourceFlagCompletion still needs it.
  sourceDone_ = true;
  const std::vector<std::string_view> names = source_->names();
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Skips what child() made singly. If only index 2 of four exists, 0, 1 and 3 are made and
    // makeFromSource puts them in place around it.
    const bool made = std::any_of(children_.begin(), children_.end(), [&](const auto& c) { return c->sourceIndex_ == i; });
    if (!made) makeFromSource(names[i], i);
  }
  return *this;
}

Command& Command::makeTree() {
  makeChildren();
  // Each call changes only the child's own list, so this loop's iterators stay valid.
  for (const auto& c : children_) c->makeTree();
  return *this;
}

Command& Command::root() {
  Command* c = this;
  while (c->parent_) c = c->parent_;
  return *c;
}

const Command& Command::root() const {
  const Command* c = this;
  while (c->parent_) c = c->parent_;
  return *c;
}

std::vector<Command*> Command::commands() const {
  std::vector<Command*> out;
  out.reserve(children_.size());
  for (const auto& c : children_) out.push_back(c.get());
  // Stable, so children with equal names keep their order in children_, the order in which
  // findChild tries them.
  std::stable_sort(out.begin(), out.end(), [](const Command* a, const Command* b) { return a->nameView() < b->nameView(); });
  return out;
}

std::vector<ChildSummary> Command::childSummaries() const {
  std::vector<ChildSummary> all = source_ && !sourceDone_ ? source_->summaries() : std::vector<ChildSummary>{};
  // Those the source made are listed as made.
  for (const auto& c : children_)
    if (c->sourceIndex_ < all.size()) all[c->sourceIndex_].name.clear();
  std::erase_if(all, [](const ChildSummary& c) { return c.name.empty(); });
  all.reserve(all.size() + children_.size());
  for (const auto& c : children_) all.push_back({c->name(), c->shortHelp(), c->groupId(), c->isAvailable()});
  // Sorted through their places, which moves no text.
  std::vector<std::size_t> order(all.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return all[a].name < all[b].name; });
  std::vector<ChildSummary> out;
  out.reserve(all.size());
  // Moving is possible only now, since the sort compares the names in `all`.
  for (std::size_t i : order) out.push_back(std::move(all[i]));
  return out;
}

// Two passes, so that a child's name wins over the same word used as an alias by an earlier child.
Command* Command::findChild(std::string_view word) const {
  for (const auto& c : children_)
    if (c->nameView() == word) return c.get();
  for (const auto& c : children_)
    if (c->isNamed(word)) return c.get();
  return nullptr;
}

// An empty path gives this command. Children made for the first words stay in the tree even when a
// later word does not resolve.
Command* Command::findCommand(const std::vector<std::string>& path) {
  Command* c = this;
  for (const auto& word : path) {
    c = c->child(word);
    if (!c) return nullptr;
  }
  return c;
}

std::string Command::commandPath() const {
  if (!parent_) return name();
  return parent_->commandPath() + " " + name();
}

std::string Command::useLine() const {
  std::string line = parent_ ? parent_->commandPath() + " " + use_ : use_;
  const auto flags = allFlags();
  // Hidden flags do not count, and a name line that already says where "[flags]" goes does not get
  // a second one: "get <id>" under "vorn keys" becomes "vorn keys get <id> [flags]".
  const bool anyShown = std::any_of(flags.begin(), flags.end(), [](const Flag* f) { return !f->hidden(); });
  if (anyShown && line.find("[flags]") == std::string::npos) line += " [flags]";
  return line;
}

bool Command::isAvailable() const {
  if (hidden_ || !deprecated().empty()) return false;
  if (runnable()) return true;
  if (source_ && !sourceDone_) return source_->anyAvailable();
  return std::any_of(children_.begin(), children_.end(), [](const auto& c) { return c->isAvailable(); });
}

Command& Command::addGroup(std::string id, std::string title) {
  extras().groups.push_back(CommandGroup{std::move(id), std::move(title)});
  return *this;
}

bool Command::hasGroup(std::string_view id) const {
  const std::vector<CommandGroup>& all = groups();
  return std::any_of(all.begin(), all.end(), [&](const CommandGroup& g) { return g.id == id; });
}

Flag* Command::lookupFlag(std::string_view name) const {
  if (Flag* f = flags().lookup(name)) return f;
  // Starts at this command, so its own persistent flags come before those of its ancestors.
  for (const Command* c = this; c; c = c->parent_)
    if (Flag* f = c->persistentFlags().lookup(name)) return f;
  return nullptr;
}

Flag* Command::lookupShorthand(char shorthand) const {
  if (Flag* f = flags().lookupShorthand(shorthand)) return f;
  for (const Command* c = this; c; c = c->parent_)
    if (Flag* f = c->persistentFlags().lookupShorthand(shorthand)) return f;
  return nullptr;
}

bool Command::flagChanged(std::string_view name) const {
  const Flag* f = lookupFlag(name);
  return f && f->changed();
}

std::vector<Flag*> Command::localFlags() const {
  std::vector<Flag*> out = flags().all();
  for (Flag* f : extrasOrEmpty().persistentFlags.all())
    if (!flags_.lookup(f->name())) out.push_back(f);
  return out;
}

std::vector<Flag*> Command::inheritedFlags() const {
  std::vector<Flag*> out;
  for (const Command* c = parent_; c; c = c->parent_) {
    for (Flag* f : c->persistentFlags().all()) {
      // A nearer flag of the same name shadows this one.
      if (lookupFlag(f->name()) == f) out.push_back(f);
    }
  }
  return out;
}

std::vector<Flag*> Command::allFlags() const {
  std::vector<Flag*> out = localFlags();
  for (Flag* f : inheritedFlags()) out.push_back(f);
  return out;
}

// Execution reads the root's list, so arguments set on a descendant have no effect on a run.
Command& Command::setArgs(std::vector<std::string> args) {
  args_ = std::move(args);
  return *this;
}

Command& Command::setOut(OutStream& out) {
  out_ = &out;
  return *this;
}

Command& Command::setErr(OutStream& err) {
  err_ = &err;
  return *this;
}

Command& Command::setIn(InStream& in) {
  in_ = &in;
  return *this;
}

// Resolved at each call, so a stream set on an ancestor later, or a parent gained later, takes
// effect at once.
OutStream& Command::out() const {
  for (const Command* c = this; c; c = c->parent_)
    if (c->out_) return *c->out_;
  return standardOutput();
}

OutStream& Command::err() const {
  for (const Command* c = this; c; c = c->parent_)
    if (c->err_) return *c->err_;
  return standardError();
}

InStream& Command::in() const {
  for (const Command* c = this; c; c = c->parent_)
    if (c->in_) return *c->in_;
  return standardInput();
}

Command& Command::setContext(Context ctx) {
  // In place when there is one (also the background one handed out before): a reference handed out
  // earlier then sees the new context.
  if (!context_ && background_) context_ = std::move(background_);
  if (context_)
    *context_ = std::move(ctx);
  else
    context_ = std::make_unique<Context>(std::move(ctx));
  return *this;
}

const Context& Command::context() const {
  for (const Command* c = this; c; c = c->parent_)
    if (c->context_) return *c->context_;
  // None set: the root's own background context, the same one at every ask.
  const Command& top = root();
  // Creation happens inside a const call, so call_once keeps concurrent first readers from each
  // making one and replacing the object another already refers to.
  std::call_once(top.backgroundOnce_, [&top] { top.background_ = std::make_unique<Context>(); });
  return *top.background_;
}

}  // namespace ferno::cli
