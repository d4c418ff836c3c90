// The capabilities kept on the root: normalised when attached and when read.
#include <gtest/gtest.h>

#include "catalog/capabilities.h"
#include "catalog/catalog.h"

namespace ferno::catalog {
namespace {

// Keeps a root's capabilities in one comma-separated annotation and checks that names are trimmed,
// sorted and stored once. Empty names and a null root are ignored, and lookups match whole names
// only.
TEST(Capabilities, NormalisedOnAttachAndOnRead) {
  cli::Command root("test");
  EXPECT_TRUE(Capabilities(root).empty());
  AttachCapability(&root, "skill.bundle");
  AttachCapability(&root, " skill.bundle ");
  AttachCapability(&root, "");
  AttachCapability(nullptr, "ignored");
  EXPECT_EQ(root.annotations().at(std::string(kCapabilitiesAnnotation)), "skill.bundle");
  AttachCapability(&root, "a.first");
  EXPECT_EQ(root.annotations().at(std::string(kCapabilitiesAnnotation)), "a.first,skill.bundle");
  EXPECT_TRUE(HasCapability(root, "skill.bundle"));
  EXPECT_FALSE(HasCapability(root, "skill"));

  // Written past AttachCapability: the plain split keeps the space, the blank and the repeat,
  // which Capabilities then removes.
  root.setAnnotation(std::string(kCapabilitiesAnnotation), "b, a,,b");
  EXPECT_EQ(capabilitiesFromAnnotation(root), (std::vector<std::string>{"b", " a", "", "b"}));
  EXPECT_EQ(Capabilities(root), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace ferno::catalog
