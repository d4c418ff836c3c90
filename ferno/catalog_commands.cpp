#include "ferno/catalog_commands.h"

#include <set>
#include <fmt/format.h>

#include "catalog/catalog_json.h"
#include "catalog/catalog_tree.h"
#include "catalog/command_summary.h"
#include "catalog/prebuilt_catalog.h"
#include "catalog/search.h"
#include "cli/args.h"
#include "ferno/version.h"
#include "output/write_all.h"
#include "support/out_stream.h"
#include "support/text.h"

namespace ferno {
namespace {

using catalog::CatalogCommand;

struct CatalogOptions {
  bool json = false;
  bool includeHidden = false;
  int limit = catalog::kDefaultSearchLimit;
};

std::string catalogVersion(const runtime::Factory& f) { return VersionInfo(f.Build).version; }

// The catalog the factory carries; nullptr when the tree's own is to be collected.
const catalog::PrebuiltCatalog* carriedCatalog(const runtime::Factory& f) { return f.Catalog ? f.Catalog() : nullptr; }

// Summaries separated by one empty line.
template <class Range, class Entry>
void writeSummaries(const cli::Command& cmd, const Range& range, Entry entryOf) {
  bool first = true;
  for (const auto& item : range) {
    if (!first) cmd.out() << '\n';
    first = false;
    writeCommandSummary(cmd, entryOf(item));
  }
}

Status flushed(const cli::Command& cmd) {
  cmd.out().flush();
  if (!cmd.out()) return fail(output::writeError());
  return {};
}

// Completes a command path word by word: the next words of the catalog's paths that begin with
// the words typed so far (group names first, then operation names).
cli::CompletionFunc commandPathCompletion(std::shared_ptr<const runtime::Factory> f,
                                          std::shared_ptr<CatalogOptions> options) {
  return [f, options](cli::Command& cmd, const std::vector<std::string>& args, std::string_view) {
    const catalog::Catalog all = catalog::BuildCatalog(cmd.root(), f->Manifest->CLI.Name, catalogVersion(*f),
                                                       options->includeHidden, {});
    std::vector<std::string> candidates;
    std::set<std::string> seen;
    for (const CatalogCommand& entry : all.Commands) {
      if (entry.Path.size() <= args.size() || !std::equal(args.begin(), args.end(), entry.Path.begin())) continue;
      const std::string& next = entry.Path[args.size()];
      if (!seen.insert(next).second) continue;
      const bool last = entry.Path.size() == args.size() + 1;
      candidates.push_back(last && !entry.Summary.empty() ? next + "\t" + entry.Summary : next);
    }
    return candidates;
  };
}

std::unique_ptr<cli::Command> newShowCommand(std::shared_ptr<const runtime::Factory> f) {
  auto options = std::make_shared<CatalogOptions>();
  auto show = cli::newCommand("show <path...>", "Show one generated command");
  show->setDeferredSetup([options](cli::Command& cmd) -> Status {
    addJSONFlag(cmd, options->json, "Emit command JSON");
    cmd.flags().bind<bool>(options->includeHidden, "include-hidden", false, "Include hidden commands");
    return {};
  });
  show->setArgsValidator(cli::minimumNArgs(1));
  show->setArgsCompletion(commandPathCompletion(f, options));
  show->setRun([f, options](cli::Command& cmd, const std::vector<std::string>& args) -> Status {
    auto entry = catalog::FindCatalogCommand(cmd.root(), args, f->Manifest->CLI.Name, catalogVersion(*f),
                                             options->includeHidden, {});
    if (!entry) return failf("generated command not found: {}", joinStrings(args, " "));
    if (options->json)
      return writeJSON(cmd.out(), [&](JsonWriter& w) { return catalog::writeCatalogCommand(w, *entry); });
    writeCommandSummary(cmd, *entry);
    if (!entry->Flags.empty()) {
      cmd.out() << "\nFlags:\n";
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
  schema->setDeferredSetup([options](cli::Command& cmd) -> Status {
    addJSONFlag(cmd, options->json, "Emit schema JSON");
    return {};
  });
  schema->setArgsValidator(cli::noArgs());
  schema->setRun([options](cli::Command& cmd, const std::vector<std::string>&) -> Status {
    if (options->json)
      return writeJSON(cmd.out(), [](JsonWriter& w) -> Status {
        w.beginObject().key("catalog_schema_version").integer(catalog::kCatalogSchemaVersion).endObject();
        return {};
      });
    cmd.out() << "catalog schema " << catalog::kCatalogSchemaVersion << '\n';
    return flushed(cmd);
  });
  return schema;
}

}  // namespace

void addJSONFlag(cli::Command& cmd, bool& value, std::string usage) {
  cmd.flags().bind<bool>(value, "json", false, std::move(usage));
}

Status writeJSON(OutStream& out, const std::function<Status(JsonWriter&)>& write) {
  JsonWriter w(JsonStyle::Indented);
  if (auto written = write(w); !written) return written;
  w.newline();
  if (auto sent = output::writeAll(out, w.str()); !sent) return sent;
  out.flush();
  if (!out) return fail(output::writeError());
  return {};
}

void writeCommandSummary(const cli::Command& cmd, const CatalogCommand& entry) {
  cmd.out() << catalog::commandSummary(entry);
}

std::unique_ptr<cli::Command> newCommandsCommand(std::shared_ptr<const runtime::Factory> f) {
  auto options = std::make_shared<CatalogOptions>();
  auto commands = cli::newCommand("commands", "List generated commands");
  // Flags and subcommands are made when first needed: most runs use neither.
  commands->setDeferredSetup([options](cli::Command& cmd) -> Status {
    addJSONFlag(cmd, options->json, "Emit catalog JSON");
    cmd.flags().bind<bool>(options->includeHidden, "include-hidden", false, "Include hidden commands");
    return {};
  });
  commands->setArgsValidator(cli::noArgs());
  commands->setRun([f, options](cli::Command& cmd, const std::vector<std::string>&) -> Status {
    if (const catalog::PrebuiltCatalog* prebuilt = carriedCatalog(*f)) {
      if (!options->json) return prebuilt->writeSummaries(cmd.out(), options->includeHidden);
      const catalog::Catalog head = catalog::catalogHead(cmd.root(), f->Manifest->CLI.Name, catalogVersion(*f), {});
      return prebuilt->writeCatalogJSON(cmd.out(), head, options->includeHidden);
    }
    const catalog::Catalog all = catalog::BuildCatalog(cmd.root(), f->Manifest->CLI.Name, catalogVersion(*f),
                                                       options->includeHidden, {});
    if (options->json) return writeJSON(cmd.out(), [&](JsonWriter& w) { return catalog::writeCatalog(w, all); });
    writeSummaries(cmd, all.Commands, [](const CatalogCommand& entry) -> const CatalogCommand& { return entry; });
    return flushed(cmd);
  });
  commands->setDeferredChildren(
      [f](cli::Command& self) {
        self.addCommand(newShowCommand(f));
        self.addCommand(newSchemaCommand());
      },
      /*hasAvailableChild=*/true);
  return commands;
}

std::unique_ptr<cli::Command> newSearchCommand(std::shared_ptr<const runtime::Factory> f) {
  auto options = std::make_shared<CatalogOptions>();
  auto search = cli::newCommand("search <query>", "Search generated commands");
  search->setDeferredSetup([options](cli::Command& cmd) -> Status {
    addJSONFlag(cmd, options->json, "Emit search results JSON");
    cmd.flags().bind<int>(options->limit, "limit", catalog::kDefaultSearchLimit, "Maximum number of results");
    return {};
  });
  search->setArgsValidator(cli::minimumNArgs(1));
  search->setRun([f, options](cli::Command& cmd, const std::vector<std::string>& args) -> Status {
    if (const catalog::PrebuiltCatalog* prebuilt = carriedCatalog(*f)) {
      const auto matches = prebuilt->search(joinStrings(args, " "), false, options->limit);
      return options->json ? prebuilt->writeSearchJSON(cmd.out(), matches)
                           : prebuilt->writeSearchSummaries(cmd.out(), matches);
    }
    const auto results = catalog::SearchCatalog(cmd.root(), joinStrings(args, " "), f->Manifest->CLI.Name,
                                                catalogVersion(*f), false, {}, options->limit);
    if (options->json)
      return writeJSON(cmd.out(), [&](JsonWriter& w) { return catalog::writeSearchResults(w, results); });
    writeSummaries(cmd, results,
                   [](const catalog::SearchResult& result) -> const CatalogCommand& { return result.Command; });
    return flushed(cmd);
  });
  return search;
}

}  // namespace ferno
