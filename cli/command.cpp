/*
 * Implements the command tree's state: descriptions, flags, children, streams and context, but not
 * parsing or running. Costly parts are made late: readers of flags and long texts first finish a
 * pending setup, and readers of children first run a pending maker. Each such callback is taken
 * out of its member before it is called, because it usually calls back into the same command.
 * Parents own their children, while children hold a plain pointer upwards, which lookups of flags,
 * streams and contexts follow until the nearest match.
 */
#include "cli/command.h"

#include <algorithm>

#include "cli/command_extras.h"
#include "support/standard_streams.h"

namespace ferno::cli {

// Cuts at the first blank, tab or newline: "show <path...>" gives "show", and a line that starts
// with a blank gives an empty name. The result points into the given text and lives no longer than
// it.
std::string_view commandName(std::string_view use) {
  std::size_t n = 0;
  while (n < use.size() && use[n] != ' ' && use[n] != '\t' && use[n] != '\n') ++n;
  return use.substr(0, n);
}

// The name's length is taken from use_, not from the parameter, which has been moved from by then.
// This relies on use_ being declared before nameSize_.
Command::Command(std::string use, std::string shortHelp)
    : use_(std::move(use)), nameSize_(commandName(use_).size()), short_(std::move(shortHelp)) {}

Command::Extras& Command::extras() const {
  if (!extras_) extras_ = std::make_unique<Extras>();
  return *extras_;
}

// Lets readers ask for rarely set parts without allocating them. The empty object is shared by all
// commands, so a reference obtained before the first write does not show what is set later.
const Command::Extras& Command::extrasOrEmpty() const {
  static const Extras kNone;
  return extras_ ? *extras_ : kNone;
}

const std::string& Command::deprecated() const { return extrasOrEmpty().deprecated; }
const std::string& Command::version() const { return extrasOrEmpty().version; }
const CompletionFunc& Command::argsCompletion() const { return extrasOrEmpty().argsCompletion; }
const std::vector<std::string>& Command::validArgs() const { return extrasOrEmpty().validArgs; }
const std::vector<CommandGroup>& Command::groups() const { return extrasOrEmpty().groups; }

void Command::ensureHelpFlag() const {
  // Made on first use of the flags, before any other flag, so mounting many commands stays cheap.
  if (helpFlag_) return;
  auto& self = const_cast<Command&>(*this);
  // Adds to flags_ directly, because flags() would call back into this function and run a pending
  // setup as well.
  helpFlag_ = &self.flags_.add<bool>({"help", 'h'}, false, "help for " + name()).markBuiltIn();
}

// Defined here because the header only declares Extras, and unique_ptr needs the complete type to
// delete it.
Command::~Command() = default;

Command& Command::setUse(std::string use) {
  use_ = std::move(use);
  nameSize_ = commandName(use_).size();
  // The built-in flags carry the name in their usage text, so a rename has to refresh those
  // already made.
  if (helpFlag_) helpFlag_->setUsage("help for " + name());
  if (versionFlag_) versionFlag_->setUsage("version for " + name());
  return *this;
}

std::string Command::name() const { return std::string(nameView()); }

Command& Command::setAliases(std::vector<std::string> aliases) {
  aliases_ = std::move(aliases);
  return *this;
}

bool Command::isNamed(std::string_view word) const {
  if (nameView() == word) return true;
  return std::find(aliases_.begin(), aliases_.end(), word) != aliases_.end();
}

Command& Command::setShort(std::string text) {
  short_ = std::move(text);
  return *this;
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
  Extras& x = extras();
  // A key is either deferred or has its text, not both, so the last setter wins. Left in place, an
  // older deferred maker would overwrite this value at the next read.
  std::erase_if(x.deferredAnnotations, [&](const auto& deferred) { return deferred.first == key; });
  x.annotations[std::move(key)] = std::move(value);
  return *this;
}

Command& Command::setDeferredAnnotation(std::string key, std::function<std::string()> make) {
  Extras& x = extras();
  std::erase_if(x.deferredAnnotations, [&](const auto& deferred) { return deferred.first == key; });
  x.annotations.erase(key);
  x.deferredAnnotations.emplace_back(std::move(key), std::move(make));
  return *this;
}

const std::map<std::string, std::string>& Command::annotations() const {
  if (!extras_) return extrasOrEmpty().annotations;
  // Taken out first: making a text must not see or disturb the pending list.
  auto pending = std::move(extras_->deferredAnnotations);
  extras_->deferredAnnotations.clear();
  for (auto& [key, make] : pending) extras_->annotations[std::move(key)] = make();
  return extras_->annotations;
}

std::map<std::string, std::string>& Command::annotations() {
  // The const reader makes the deferred texts; extras() then supplies a map of this command's own,
  // since the shared empty one must not be handed out for writing.
  static_cast<const Command&>(*this).annotations();
  return extras().annotations;
}

// The setup may supply this text, so it runs before the read. A failure is not reported here but
// stays in setupStatus_ for later callers of completeSetup.
const std::string& Command::longHelp() const {
  (void)completeSetup();
  return long_;
}

const std::string& Command::example() const {
  (void)completeSetup();
  return example_;
}

Command& Command::setDeferredSetup(SetupFunc setup) {
  setup_ = std::move(setup);
  // Forgets the outcome of an earlier setup, so that the new one is judged on its own.
  setupStatus_ = {};
  return *this;
}

Status Command::completeSetup() const {
  if (setup_) {
    // Cleared before the call because a setup that adds flags goes through flags(), which comes
    // back here; it then finds nothing pending instead of recursing. The outcome is stored, so
    // later calls return the same status without running the setup again.
    SetupFunc setup = std::move(setup_);
    setup_ = nullptr;
    // Commands are never created const; completing one is not a change its readers can see.
    setupStatus_ = setup(const_cast<Command&>(*this));
  }
  return setupStatus_;
}

void Command::prepareFlags() const {
  // The help flag comes first so that it is already present when the setup adds the command's own
  // flags.
  ensureHelpFlag();
  (void)completeSetup();
}

FlagSet& Command::flags() {
  prepareFlags();
  return flags_;
}

const FlagSet& Command::flags() const {
  prepareFlags();
  return flags_;
}

FlagSet& Command::persistentFlags() {
  prepareFlags();
  return extras().persistentFlags;
}

const FlagSet& Command::persistentFlags() const {
  prepareFlags();
  return extrasOrEmpty().persistentFlags;
}

Command& Command::setVersion(std::string version) {
  extras().version = std::move(version);
  // An empty version creates no flag, and a second call reuses the existing one. Only the help
  // flag is ensured, to keep it ahead of this one; a pending setup stays pending.
  if (!extras_->version.empty() && !versionFlag_) {
    ensureHelpFlag();
    versionFlag_ = &flags_.add<bool>({"version", 'v'}, false, "version for " + name()).markBuiltIn();
  }
  return *this;
}

Command& Command::setVersionTemplate(std::string tmpl) {
  extras().versionTemplate = std::move(tmpl);
  return *this;
}

std::string Command::versionText() const {
  const Extras& x = extrasOrEmpty();
  std::string text = x.versionTemplate.empty() ? "{{.Name}} version {{.Version}}\n" : x.versionTemplate;
  const std::pair<std::string_view, std::string> fields[] = {
      {"{{.Use}}", use_},         {"{{.Name}}", name()},   {"{{.CommandPath}}", commandPath()},
      {"{{.Short}}", short_},     {"{{.Version}}", x.version},
  };
  std::string out;
  // One pass from left to right: at each position a known placeholder is replaced, otherwise one
  // character is copied. With name "vorn" and version "1.2" the default gives "vorn version 1.2"
  // and a newline. Inserted values are not scanned again, and unknown placeholders stay as
  // written.
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& [key, value] : fields) {
      if (std::string_view(text).substr(i, key.size()) == key) {
        out += value;
        i += key.size();
        replaced = true;
        break;
      }
    }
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

Command& Command::setValidArgs(std::vector<std::string> values) {
  extras().validArgs = std::move(values);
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

Command& Command::setDeferredChildren(ChildrenFunc make, bool hasAvailableChild) {
  return setDeferredChildrenByName(
      [make = std::move(make)](Command& cmd, std::string_view name) {
        // This maker cannot make a single child. Answering false to a name leads findChild to ask
        // for all of them, with an empty name.
        if (!name.empty()) return false;
        make(cmd);
        return true;
      },
      hasAvailableChild);
}

Command& Command::setDeferredChildrenByName(ChildrenByNameFunc make, bool hasAvailableChild) {
  makeChildren_ = std::move(make);
  pendingChildAvailable_ = hasAvailableChild;
  return *this;
}

void Command::ensureChildren() const {
  if (!makeChildren_) return;
  // The maker must be unset while it runs: it adds children through addCommand, which calls this
  // function first and would otherwise start the maker again without end.
  ChildrenByNameFunc make = std::move(makeChildren_);
  makeChildren_ = nullptr;
  // Commands are never created const; making the children is not a change their readers can see.
  make(const_cast<Command&>(*this), {});
}

Command& Command::addCommand(std::unique_ptr<Command> child) {
  ensureChildren();  // pending children keep their place before later ones
  child->parent_ = this;
  children_.push_back(std::move(child));
  // The reference stays valid when more children are added, since the vector moves only the owning
  // pointers, not the commands.
  return *children_.back();
}

std::unique_ptr<Command> Command::removeCommand(const Command& child) {
  ensureChildren();
  // Matches by address, not by name, so an equally named command from elsewhere is not detached.
  auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
  if (it == children_.end()) return nullptr;
  std::unique_ptr<Command> detached = std::move(*it);
  children_.erase(it);
  detached->parent_ = nullptr;
  return detached;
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
  ensureChildren();
  std::vector<Command*> out;
  out.reserve(children_.size());
  for (const auto& c : children_) out.push_back(c.get());
  // Sorts a separate list, leaving children_ in the order of mounting; children with equal names
  // keep that order among themselves.
  std::stable_sort(out.begin(), out.end(), [](const Command* a, const Command* b) { return a->nameView() < b->nameView(); });
  return out;
}

// Tries the cheapest way first: children already made, then one made by name, then all of them.
// Names are compared across all children before any alias, so a child's own name wins over a
// sibling's alias.
Command* Command::findChild(std::string_view word) const {
  for (const auto& c : children_)
    if (c->nameView() == word) return c.get();
  // An empty word must not reach the maker here, because to it an empty name means making every
  // child.
  if (makeChildren_ && !word.empty()) {
    // Just the child of that name, if the maker can make one alone; the rest stay pending (the
    // maker is set aside meanwhile, so that adding the child does not make them all).
    ChildrenByNameFunc make = std::move(makeChildren_);
    makeChildren_ = nullptr;
    const size_t before = children_.size();
    const bool made = make(const_cast<Command&>(*this), word);
    makeChildren_ = std::move(make);
    // The answer counts only if exactly one child was added and it bears the name. Otherwise, for
    // instance when the word is an alias, the full set is made below.
    if (made && children_.size() == before + 1 && children_.back()->nameView() == word) return children_.back().get();
  }
  ensureChildren();
  for (const auto& c : children_)
    if (c->nameView() == word) return c.get();
  for (const auto& c : children_)
    if (c->isNamed(word)) return c.get();
  return nullptr;
}

Command* Command::findCommand(const std::vector<std::string>& path) {
  // An empty path gives this command itself.
  Command* c = this;
  for (const auto& word : path) {
    c = c->findChild(word);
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
  const bool anyShown = std::any_of(flags.begin(), flags.end(), [](const Flag* f) { return !f->hidden(); });
  // Hidden flags alone do not earn the suffix, and a use line that already places "[flags]" itself
  // does not get a second one. For example, "show <path...>" under "vorn" becomes "vorn show
  // <path...> [flags]".
  if (anyShown && line.find("[flags]") == std::string::npos) line += " [flags]";
  return line;
}

bool Command::isAvailable() const {
  if (hidden_ || !deprecated().empty()) return false;
  if (runnable()) return true;
  // Answers from the value given with the maker, so a listing does not build the children. This
  // holds even after findChild has made some of them singly, as the maker is then still pending.
  if (makeChildren_) return pendingChildAvailable_;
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

// The nearest definition wins. Asking an ancestor for its persistent flags also completes that
// ancestor's pending setup, so flags added there are found.
Flag* Command::lookupFlag(std::string_view name) const {
  if (Flag* f = flags().lookup(name)) return f;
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
  // Calling flags() first completes the setup, which may itself add persistent flags; reading
  // those earlier could miss them. A local flag hides a persistent one of the same name.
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
  // No name from the local list comes back here, since inheritedFlags leaves out whatever a local
  // flag shadows.
  for (Flag* f : inheritedFlags()) out.push_back(f);
  return out;
}

void Command::resetFlags() {
  // Flags a pending setup will make start at their defaults anyway.
  for (Flag* f : flags_.all()) f->reset();
  if (extras_)
    for (Flag* f : extras_->persistentFlags.all()) f->reset();
  for (const auto& c : children_) c->resetFlags();
}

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

// The stream is looked up at each call, so setting one on the root also reaches commands mounted
// earlier, unless a nearer command has its own.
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
  // Concurrent first calls agree on one object. Once setContext has moved background_ into
  // context_, the loop above finds it on the root, so the emptied pointer is not read here.
  std::call_once(top.backgroundOnce_, [&top] { top.background_ = std::make_unique<Context>(); });
  return *top.background_;
}

}  // namespace ferno::cli
