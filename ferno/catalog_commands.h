#pragma once
// The agent-facing catalog commands: `commands` (with `show` and `schema`) and `search`. Each run
// step reads the catalog the factory carries, named after the manifest's CLI and carrying the
// program's version.
#include <functional>
#include <memory>
#include <string>

#include "catalog/catalog.h"
#include "catalog/catalog_tables.h"
#include "cli/command.h"
#include "runtime/factory.h"
#include "support/error.h"
#include "support/json_writer.h"
#include "support/out_stream.h"

namespace ferno {

std::unique_ptr<cli::Command> newCommandsCommand(std::shared_ptr<const runtime::Factory> f);
std::unique_ptr<cli::Command> newSearchCommand(std::shared_ptr<const runtime::Factory> f);

// The tables the factory carries; without them, tables without entries.
const catalog::CatalogTables& catalogTables(const runtime::Factory& f);

// The local bool flag "json" bound to `value`.
void addJSONFlag(cli::Command& cmd, bool& value, std::string usage);

// Prints what `write` produced, indented, with a final line break, on cmd's output (through --jq
// when given); a stream failure is the error.
Status writeJSON(const cli::Command& cmd, const std::function<Status(JsonWriter&)>& write);

// The path, the summary and the method with the path template, one per line (empty parts skipped).
void writeCommandSummary(const cli::Command& cmd, const catalog::CatalogCommand& entry);

}  // namespace ferno
