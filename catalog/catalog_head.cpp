/*
 * Fills in everything but the entries: the command list stays empty, the schema version keeps its
 * default, and capabilities come normalised from the root's annotation.
 */
#include "catalog/catalog_head.h"

#include "catalog/capabilities.h"
#include "output/formatter.h"

namespace ferno::catalog {

Catalog catalogHead(const cli::Command& root, std::string_view name, std::string_view version) {
  Catalog catalog;
  catalog.CLI.Name = name.empty() ? root.use() : std::string(name);
  catalog.CLI.Version = version;
  catalog.CLI.Capabilities = Capabilities(root);
  catalog.Output.DefaultFormat = "table";
  catalog.Output.Formats = output::FormatterNames();
  return catalog;
}

}  // namespace ferno::catalog
