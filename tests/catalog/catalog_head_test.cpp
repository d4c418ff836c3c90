// The catalog's head: schema version, the program's name (the root's name line when none is given),
// version and capabilities, and the output formats.
#include <gtest/gtest.h>

#include "catalog/capabilities.h"
#include "catalog/catalog_head.h"

namespace ferno::catalog {
namespace {

TEST(CatalogHead, NamesTheProgramItsCapabilitiesAndFormats) {
  cli::Command root("test");
  const Catalog head = catalogHead(root, "", "1.2.3");
  EXPECT_EQ(head.CatalogSchemaVersion, 11);
  EXPECT_EQ(head.CLI.Name, "test") << "an empty name falls back to the root's name line";
  EXPECT_EQ(head.CLI.Version, "1.2.3");
  EXPECT_TRUE(head.CLI.Capabilities.empty());
  EXPECT_EQ(head.Output.DefaultFormat, "table");
  EXPECT_EQ(head.Output.Formats, (std::vector<std::string>{"table", "json", "yaml", "raw"}));
  EXPECT_TRUE(head.Commands.empty());
  EXPECT_EQ(catalogHead(root, "other", "").CLI.Name, "other");

  root.setAnnotation(std::string(kCapabilitiesAnnotation), "z, b,,b");
  EXPECT_EQ(catalogHead(root, "", "").CLI.Capabilities, (std::vector<std::string>{"b", "z"}));
}

}  // namespace
}  // namespace ferno::catalog
