#pragma once
// The tools of the server: one per operation of the catalog, described from its entry alone, so a
// tool says exactly what `commands show` says of its command. A tool's arguments are its command's
// parameter flags (named as the flags are), `body` when the operation takes one, and the control
// flags as arguments: `dry_run`, `all_pages` and `max_pages` (paged operations), `wait` (operations
// that can wait for a long-running answer) and `jq`.
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/catalog_tables.h"
#include "support/error.h"
#include "support/json_writer.h"

namespace ferno::mcp {

// Which operations the server offers: those of the named command groups (all when none), and only
// GET operations when read-only.
struct ToolFilter {
  std::vector<std::string> Groups;
  bool ReadOnly = false;
};

// The control flag a tool argument stands for.
enum class ControlKind { DryRun, AllPages, MaxPages, Wait, Jq };
struct ControlArgument {
  std::string_view Name;      // the tool argument
  std::string_view FlagBase;  // the flag's name before it gives way to a parameter of that name
  ControlKind Kind;
};

// The control arguments `entry`'s tool takes, in the order its schema lists them (after the
// parameters and the body). One a parameter already names is left out.
std::vector<ControlArgument> controlArguments(const catalog::CatalogCommand& entry);

// The flag a control argument sets on `entry`'s command, as the builder names it (see
// runtime::controlFlagName); "jq" is the root's own flag.
std::string controlFlag(const catalog::CatalogCommand& entry, const ControlArgument& control);

// Whether the tool takes `body`: the operation has a request body and no parameter of that name.
bool takesBody(const catalog::CatalogCommand& entry);
// The body file flag of `entry`'s command (--file, unless a parameter has that name).
std::string bodyFileFlag(const catalog::CatalogCommand& entry);

// The tool's name: the command path joined by "_", each "-" as "_" (keys get-key: keys_get_key).
std::string toolName(const std::vector<std::string>& path);
// The name of the tool of a row of the tables.
std::string toolName(const catalog::CatalogTables& tables, std::size_t row);

// The rows of the operations the filter lets through, in catalog order, hidden entries left out.
// Fails for a group no entry has, naming the groups there are.
Result<std::vector<std::size_t>> selectTools(const catalog::CatalogTables& tables, const ToolFilter& filter);

// The tool as tools/list lists it: name, description, inputSchema and annotations.
void writeTool(JsonWriter& w, const catalog::CatalogCommand& entry);
// The same as compact JSON text: what the program's tables carry for each row.
std::string toolJSON(const catalog::CatalogCommand& entry);

// {"tools":[...]} for the tools of `rows`, compact: the tables' carried tool texts, or, for tables
// made without them, the tools written from the decoded entries.
std::string toolsListResult(const catalog::CatalogTables& tables, const std::vector<std::size_t>& rows);

}  // namespace ferno::mcp
