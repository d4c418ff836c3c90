// The checks of `__ferno verify`. The ones that run commands do so in isolation: a fresh temporary
// folder stands in for the configuration folder or the home folder, and every variable, the
// active manifest and the root's streams are put back before the check returns.
#include "ferno/verify_checks.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

#include "catalog/catalog_json_write.h"
#include "config/active_manifest.h"
#include "ferno/app.h"
#include "ferno/errors.h"
#include "runtime/operation.h"
#include "support/env.h"
#include "support/os_error.h"
#include "support/out_stream.h"
#include "support/quote.h"
#include "support/text.h"

namespace ferno {
namespace {

namespace fs = std::filesystem;

// Holds the checks that compare the command tree with its catalog, and two that run real commands.
// The comparing checks find commands through findCommand and stop at their first mismatch,
// returning it as the error. The running checks save the state they touch, do the work inside a
// lambda, and restore afterwards, so an early return from the lambda still reaches the cleanup.
// The auth check builds a separate tree, while the skill check runs the caller's own root with its
// streams and arguments swapped.
constexpr int kExpectedSchemaVersion = 11;

// An environment variable as it was, to put back later.
struct SavedVariable {
  std::string name;
  // Empty when the variable was not set, which differs from being set to empty text: restoring
  // then unsets it.
  std::optional<std::string> value;
};

SavedVariable saveVariable(const std::string& name) {
  return {name, envLookup(name)};
}

void restoreVariable(const SavedVariable& saved) {
  if (saved.value) ::setenv(saved.name.c_str(), saved.value->c_str(), 1);
  else ::unsetenv(saved.name.c_str());
}

Status setVariable(const std::string& name, const std::string& value) {
  if (::setenv(name.c_str(), value.c_str(), 1) != 0) return fail(osError("setenv", name, errno));
  return {};
}

// A new empty folder "<system temporary folder>/<prefix><random>".
Result<std::string> makeTempDir(const std::string& prefix) {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) return failf("temporary folder: {}", ec.message());
  // mkdtemp replaces the six X characters in place, so the string must be writable and holds the
  // real path afterwards.
  std::string pattern = (base / (prefix + "XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) return fail(osError("mkdtemp", pattern, errno));
  return pattern;
}

// Errors are ignored so that a failed cleanup does not replace the outcome of the check.
void removeTreeQuietly(const std::string& dir) {
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// A flag counts whether it was registered among the command's ordinary flags or its persistent
// ones.
bool definesFlag(const cli::Command& cmd, const std::string& name) {
  return cmd.flags().lookup(name) != nullptr || cmd.persistentFlags().lookup(name) != nullptr;
}

// Entries are compared through their full JSON form, which carries every field, lists and maps
// included, and follows shared schema trees by value rather than by address.
bool sameEntry(const catalog::CatalogCommand& a, const catalog::CatalogCommand& b) {
  auto left = catalog::compactCatalogCommand(a);
  auto right = catalog::compactCatalogCommand(b);
  // An entry that cannot be written as JSON counts as different, even from itself.
  return left && right && *left == *right;
}

}  // namespace

cli::Command* findCommand(cli::Command& root, const std::vector<std::string>& names) {
  cli::Command* found = root.findCommand(names);
  // A word that resolved through an alias leaves a name on the way that differs from it.
  std::size_t depth = names.size();
  // Climbs from the found command to the root while reading the names backwards. For commands
  // schema it compares schema with names[1], then commands with names[0]. The root's own name is
  // not part of the path and is not compared.
  for (const cli::Command* c = found; c && c != &root; c = c->parent())
    if (c->nameView() != names[--depth]) return nullptr;
  return found;
}

// The install check uses this to work out which folder to look in, so it must agree with the name
// the install command picks. For example, My__Tool.v2! becomes my-tool-v2: the second underscore
// adds nothing and the exclamation mark is dropped without leaving a dash.
std::string skillName(std::string_view cliName) {
  const std::string lower = toLower(trimSpace(cliName));
  std::string out;
  for (char c : lower) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out.push_back(c);
    } else if (c == ' ' || c == '-' || c == '.' || c == '_') {
      // A separator is written only after a letter or digit, which merges runs and keeps the
      // result from starting with a dash.
      if (!out.empty() && out.back() != '-') out.push_back('-');
    }
  }
  std::string_view trimmed = out;
  while (trimmed.starts_with('-')) trimmed.remove_prefix(1);
  while (trimmed.ends_with('-')) trimmed.remove_suffix(1);
  return trimmed.empty() ? "cli" : std::string(trimmed);
}

Status verifyRootHelp(cli::Command* root, std::string_view name) {
  if (!root) return fail("root command is nil");
  // The use line must be exactly the name, with no argument hints after it.
  if (root->use() != name) return failf("root use = {}, want {}", quote(root->use()), quote(name));
  if (!findCommand(*root, {"commands"})) return fail("missing commands command");
  if (!findCommand(*root, {"search"})) return fail("missing search command");
  // These are literal, case-sensitive searches in the long help, so rewording that text can fail
  // the check.
  for (std::string_view text : {"commands --json", "commands show", "search"}) {
    if (root->longHelp().find(text) == std::string::npos) return failf("root help missing {}", quote(text));
  }
  if (root->usageString().empty()) return fail("root usage is empty");
  return {};
}

Status verifyCommandsSchema(cli::Command& root, const catalog::Catalog& catalog) {
  if (!findCommand(root, {"commands", "schema"})) return fail("missing commands schema command");
  // The expected number is fixed in this file, so a change of the catalog's schema version needs
  // the constant changed with it.
  if (catalog.CatalogSchemaVersion != kExpectedSchemaVersion)
    return failf("catalog schema = {}, want {}", catalog.CatalogSchemaVersion, kExpectedSchemaVersion);
  return {};
}

Status verifyCatalogEntry(cli::Command& root, const catalog::CatalogTables& tables,
                          const catalog::CatalogCommand& entry) {
  if (entry.Path.empty()) return fail("catalog entry path is empty");
  const std::string path = joinStrings(entry.Path, " ");
  cli::Command* cmd = findCommand(root, entry.Path);
  if (!cmd) return failf("command framework has no command for {}", quote(path));
  // Looks the path up again instead of trusting the entry passed in; a row found with different
  // content is reported as a mismatch below.
  const std::optional<std::size_t> row = tables.find(entry.Path, false);
  const std::optional<catalog::CatalogCommand> shown = row ? tables.entry(*row) : std::nullopt;
  if (!shown) return failf("commands show cannot find {}", quote(path));
  if (!sameEntry(*shown, entry)) return failf("commands show mismatch for {}", quote(path));
  for (const catalog::CatalogFlag& flag : entry.Flags) {
    if (flag.Flag.empty()) return failf("{} has catalog flag with empty name", quote(path));
    if (!definesFlag(*cmd, flag.Flag)) return failf("{} catalog requires missing --{} flag", quote(path), flag.Flag);
  }
  // Only a required body demands input flags. Types the JSON body builder supports need file, set
  // and set-str; multipart/form-data needs none of them here; other types need file alone.
  if (entry.Body && entry.Body->Required) {
    if (runtime::supportsJSONBodyBuilder(entry.Body->MediaType)) {
      for (const char* control : {"file", "set", "set-str"}) {
        if (!definesFlag(*cmd, control)) return failf("{} required body missing --{} flag", quote(path), control);
      }
    } else if (runtime::normalizedMediaType(entry.Body->MediaType) != "multipart/form-data" &&
               !definesFlag(*cmd, "file")) {
      return failf("{} required body missing --file flag", quote(path));
    }
  }
  return {};
}

Status verifyAuthStatusUnauthenticated(const runtime::Factory& f) {
  const std::shared_ptr<config::Manifest>& manifest = f.Manifest;
  if (!manifest) return fail("manifest is nil");
  auto dir = makeTempDir(manifest->CLI.Name + "-verify-");
  if (!dir) return fail(dir.error());
  // Taken before NewApp, because building or running the isolated tree can change the active
  // manifest for the whole process.
  const std::shared_ptr<config::Manifest> previous = config::Active();

  Status outcome = [&]() -> Status {
    // The streams are declared before the tree that uses them, so they are destroyed after it.
    StringOutStream discarded;
    StringInStream noInput("");
    // Works on a copy, so redirecting the streams and the hosts lookup leaves the caller's factory
    // as it was.
    auto isolated = std::make_shared<runtime::Factory>(f);
    isolated->Out = &discarded;
    isolated->Err = &discarded;
    isolated->In = &noInput;
    // The path is captured by value and names a file in the new folder, where nothing has been
    // written yet.
    isolated->Hosts = [path = (fs::path(*dir) / "hosts.yml").string()] { return config::loadHostsAt(path); };
    std::unique_ptr<cli::Command> tree = NewApp(isolated);
    tree->setArgs({"auth", "status"}).setSilenceErrors();
    Status ran = tree->execute();
    // Success is the failure case here: with no stored hosts the command has to report an error.
    if (ran) return fail("auth status unexpectedly passed with empty isolated config");
    std::optional<FernoError> classified = ClassifyError(ran.error());
    // Only this code passes. Another error, or one that cannot be classified, fails the check with
    // its text.
    if (classified && classified->Code == "not_authenticated") return {};
    return failf("auth status error = {}, want not authenticated", ran.error().text());
  }();

  // By now the lambda has returned and its tree is gone, so nothing in it still uses the folder
  // being removed.
  config::Bind(previous);
  removeTreeQuietly(*dir);
  return outcome;
}

Status verifySkillInstall(cli::Command& root, const config::Manifest& manifest) {
  if (!findCommand(root, {"skill", "install"})) return fail("missing skill install command");
  auto dir = makeTempDir(manifest.CLI.Name + "-skill-verify-");
  if (!dir) return fail(dir.error());
  const SavedVariable savedHome = saveVariable("HOME");
  // The shared cleanup at the end is not reached from this return, so the variable and the folder
  // are handled here as well.
  if (Status set = setVariable("HOME", *dir); !set) {
    restoreVariable(savedHome);
    removeTreeQuietly(*dir);
    return set;
  }

  OutStream& previousOut = root.out();
  OutStream& previousErr = root.err();
  // A copy, since setArgs below replaces the root's arguments.
  const std::vector<std::string> previousArgs = root.args();
  // Declared outside the lambda because the root refers to it until its former streams are put
  // back.
  StringOutStream captured;  // never shown
  root.setOut(captured).setErr(captured);

  Status outcome = [&]() -> Status {
    root.setArgs({"skill", "install", "--scope", "user", "--agent", "codex", "--yes"});
    VORN_TRY_WRAP(root.execute(), "skill install");
    // The user scope is expected to install under HOME, which now points at the temporary folder:
    // a CLI named My Tool should give .agents/skills/my-tool there.
    const fs::path installed = fs::path(*dir) / ".agents" / "skills" / skillName(manifest.CLI.Name);
    for (const char* file : {"SKILL.md", ".mivo.json"}) {
      const std::string path = (installed / file).string();
      struct stat info {};
      // Tests only that the file exists; its content is not read.
      if (::stat(path.c_str(), &info) != 0)
        return fail(wrap(osError("stat", path, errno), fmt::format("skill install missing {}", file)));
    }
    return {};
  }();

  // Streams go back before captured goes out of scope; otherwise the root would keep references to
  // a destroyed object.
  root.setOut(previousOut).setErr(previousErr).setArgs(previousArgs);
  restoreVariable(savedHome);
  removeTreeQuietly(*dir);
  return outcome;
}

Status verifyWorkflowContract(const catalog::Catalog& catalog) {
  // Tells a catalog without workflows apart from one whose workflows passed; without it an empty
  // catalog would succeed.
  bool any = false;
  for (const catalog::CatalogCommand& entry : catalog.Commands) {
    if (entry.Kind != catalog::kKindWorkflow) continue;
    any = true;
    const std::string path = joinStrings(entry.Path, " ");
    if (!entry.Workflow) return failf("workflow command {} missing workflow metadata", quote(path));
    const catalog::CatalogWorkflow& workflow = *entry.Workflow;
    if (workflow.DSL != catalog::kWorkflowDSL) return failf("workflow command {} DSL = {}", quote(path), quote(workflow.DSL));
    if (workflow.Steps.empty()) return failf("workflow command {} has no steps", quote(path));
    for (const catalog::CatalogWorkflowStep& step : workflow.Steps) {
      // The id is tested first because the next error message names the step by it.
      if (step.ID.empty()) return failf("workflow command {} has a step with empty id", quote(path));
      if (step.HTTP.Method.empty() || step.HTTP.PathTemplate.empty())
        return failf("workflow command {} step {} missing operation HTTP metadata", quote(path), quote(step.ID));
    }
  }
  if (!any) return fail("workflow capability is present but no workflow commands are cataloged");
  return {};
}

}  // namespace ferno
