/*
 * Builds the commands that list, show and search the catalog tables the factory carries, each
 * printing text for a person or JSON for a program. A builder makes one shared options object,
 * binds its flags to it and captures it in the run step, which is how parsed values reach code
 * that runs after the builder has returned. Run steps that need catalog data get it through
 * catalogTables, then print JSON when --json was given or --jq asks for it, and text otherwise.
 * Small JSON results are built whole in writeJSON, while the full catalog and the search results
 * are written by the tables to the stream printJSONResult hands them.
 */
#include "ferno/catalog_commands.h"

#include <functional>
#include <string>

#include <fmt/format.h>

#include "catalog/catalog_json_write.h"
#include "catalog/catalog_head.h"
#include "catalog/command_summary.h"
#include "catalog/catalog_tables.h"
#include "catalog/search.h"
#include "cli/args.h"
#include "ferno/version.h"
#include "output/json_result.h"
#include "output/write_all.h"
#include "support/json_writer.h"
#include "support/out_stream.h"
#include "support/text.h"

namespace ferno {
namespace {

using catalog::CatalogCommand;

// Held by shared_ptr, because flags are parsed into it and run steps read it after the builder's
// own scope is gone. A command binds only the fields it has flags for; the others keep these
// defaults.
struct CatalogOptions {
  bool json = false;
  bool includeHidden = false;
  int limit = catalog::kDefaultSearchLimit;
};

std::string catalogVersion(const runtime::Factory& f) { return VersionInfo(f.Build).version; }

// Flushes before testing the stream, since a failed write of buffered text may show up only when
// the buffer is emptied. Testing first could report success for output that was lost.
Status flushed(const cli::Command& cmd) {
  cmd.out().flush();
  if (!cmd.out()) return fail(output::writeError());
  return {};
}

// The local bool flag "json" bound to `value`.
void addJSONFlag(cli::Command& cmd, bool& value, std::string usage) {
  cmd.flags().bind<bool>(value, "json", false, std::move(usage));
}

// Prints what `write` produced, indented, with a final line break, on cmd's output (through --jq
// when given); a stream failure is the error.
Status writeJSON(const cli::Command& cmd, const std::function<Status(JsonWriter&)>& write) {
  // The document is complete in memory before anything is printed, so when `write` fails its error
  // is returned and no half-written JSON reaches the output.
  JsonWriter w(JsonStyle::Indented);
  if (auto written = write(w); !written) return written;
  w.newline();
  return output::printJSONResult(cmd, w.str());
}

// Completes a command path word by word: the next words of the catalog's paths that begin with
// the words typed so far (group names first, then operation names).
cli::CompletionFunc commandPathCompletion(std::shared_ptr<const runtime::Factory> f,
                                          std::shared_ptr<CatalogOptions> options) {
  // The unnamed last argument is not used: the words offered depend on `args` and on
  // --include-hidden, which is read when completion runs, not when this function is called.
  return [f, options](cli::Command&, const std::vector<std::string>& args, std::string_view) {
    return catalogTables(*f).nextPathWords(args, options->includeHidden);
  };
}

std::unique_ptr<cli::Command> newShowCommand(std::shared_ptr<const runtime::Factory> f) {
  auto options = std::make_shared<CatalogOptions>();
  auto show = cli::newCommand("show <path...>", "Show one generated command");
  addJSONFlag(*show, options->json, "Emit command JSON");
  show->flags().bind<bool>(options->includeHidden, "include-hidden", false, "Include hidden commands");
  show->setArgsValidator(cli::minimumNArgs(1));
  show->setArgsCompletion(commandPathCompletion(f, options));
  show->setRun([f, options](cli::Command& cmd, const std::vector<std::string>& args) -> Status {
    const catalog::CatalogTables& tables = catalogTables(*f);
    const std::optional<std::size_t> row = tables.find(args, options->includeHidden);
    // A path that finds no row and a row that yields no entry end in the same error. For the words
    // keys and get-key it reads "generated command not found: keys get-key".
    std::optional<CatalogCommand> entry = row ? tables.entry(*row) : std::nullopt;
    if (!entry) return failf("generated command not found: {}", joinStrings(args, " "));
    if (options->json || output::jqRequested(cmd))
      return writeJSON(cmd, [&](JsonWriter& w) { return catalog::writeCatalogCommand(w, *entry); });
    cmd.out() << catalog::commandSummary(*entry);
    if (!entry->Flags.empty()) {
      cmd.out() << "\nFlags:\n";
      // A required flag key-id of type string with the help "Key ID" prints as "  --key-id string
      // required  Key ID".
      for (const catalog::CatalogFlag& flag : entry->Flags)
        cmd.out() << fmt::format("  --{} {}{}  {}\n", flag.Flag, flag.Type, flag.Required ? " required" : "", flag.Help);
    }
    return flushed(cmd);
  });
  return show;
}

std::unique_ptr<cli::Command> newSchemaCommand() {
  auto options = std::make_shared<CatalogOptions>();
  auto schema = cli::newCommand("schema", "Print command catalog schema version");
  addJSONFlag(*schema, options->json, "Emit schema JSON");
  schema->setArgsValidator(cli::noArgs());
  schema->setRun([options](cli::Command& cmd, const std::vector<std::string>&) -> Status {
    if (options->json || output::jqRequested(cmd))
      return writeJSON(cmd, [](JsonWriter& w) -> Status {
        w.beginObject().key("catalog_schema_version").integer(catalog::kCatalogSchemaVersion).endObject();
        return {};
      });
    cmd.out() << "catalog schema " << catalog::kCatalogSchemaVersion << '\n';
    return flushed(cmd);
  });
  return schema;
}

}  // namespace

const catalog::CatalogTables& catalogTables(const runtime::Factory& f) {
  static const catalog::CatalogTables kNone({});
  // Both an unset Catalog function and one that returns null lead to kNone, so callers get a valid
  // reference without checking. kNone is static because that reference must outlive the call.
  const catalog::CatalogTables* carried = f.Catalog ? f.Catalog() : nullptr;
  return carried ? *carried : kNone;
}

std::unique_ptr<cli::Command> newCommandsCommand(std::shared_ptr<const runtime::Factory> f) {
  auto options = std::make_shared<CatalogOptions>();
  auto commands = cli::newCommand("commands", "List generated commands");
  addJSONFlag(*commands, options->json, "Emit catalog JSON");
  commands->flags().bind<bool>(options->includeHidden, "include-hidden", false, "Include hidden commands");
  commands->setArgsValidator(cli::noArgs());
  commands->setRun([f, options](cli::Command& cmd, const std::vector<std::string>&) -> Status {
    const catalog::CatalogTables& tables = catalogTables(*f);
    // The catalog is long: a person reads it in the pager.
    return runtime::writePaged(*f, cmd.out(), [&]() -> Status {
      if (!options->json && !output::jqRequested(cmd)) return tables.writeListing(cmd.out(), options->includeHidden);
      // The head is made at run time because it needs the root command, and this command is not
      // yet attached to one while its builder runs.
      const catalog::Catalog head = catalog::catalogHead(cmd.root(), f->Manifest->CLI.Name, catalogVersion(*f));
      return output::printJSONResult(
          cmd, [&](OutStream& out) { return tables.writeCatalogJSON(out, head, options->includeHidden); });
    });
  });
  // The children make their own CatalogOptions, so --include-hidden given to `commands` itself
  // does not set the option that `show` reads.
  commands->addCommand(newShowCommand(f));
  commands->addCommand(newSchemaCommand());
  return commands;
}

std::unique_ptr<cli::Command> newSearchCommand(std::shared_ptr<const runtime::Factory> f) {
  auto options = std::make_shared<CatalogOptions>();
  auto search = cli::newCommand("search <query>", "Search generated commands");
  addJSONFlag(*search, options->json, "Emit search results JSON");
  search->flags().bind<int>(options->limit, "limit", catalog::kDefaultSearchLimit, "Maximum number of results");
  search->setArgsValidator(cli::minimumNArgs(1));
  search->setRun([f, options](cli::Command& cmd, const std::vector<std::string>& args) -> Status {
    const catalog::CatalogTables& tables = catalogTables(*f);
    // Joining the words makes `search create key` and `search "create key"` the same query.
    const auto matches = tables.search(joinStrings(args, " "), false, options->limit);
    if (!options->json && !output::jqRequested(cmd)) return tables.writeSearchListing(cmd.out(), matches);
    return output::printJSONResult(cmd, [&](OutStream& out) { return tables.writeSearchJSON(out, matches); });
  });
  return search;
}

}  // namespace ferno
