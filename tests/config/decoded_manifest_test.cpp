#include <fstream>
#include <sstream>
#include <gtest/gtest.h>

#include "config/embedded_manifest.h"
#include "config/manifest.h"
#include "support/out_stream.h"

namespace ferno::config {
std::shared_ptr<Manifest> fullManifestFixture();  // written at build time from full_manifest.yaml

namespace {

// The program starts from the manifest decoded at build time: it must be what loading the YAML at
// run time gives, field for field.
TEST(DecodedManifest, CompiledInManifestEqualsLoadingIt) {
  auto loaded = Load(kEmbeddedManifest);
  ASSERT_TRUE(loaded) << loaded.error().text();
  EXPECT_TRUE(**loaded == *embeddedManifest());
  EXPECT_EQ(embeddedManifest()->CLI.Name, "vorn");
}

TEST(DecodedManifest, EverySectionAndEscapedTextSurvivesTheBuild) {
  std::ifstream file(VORN_FULL_MANIFEST, std::ios::binary);
  std::ostringstream yaml;
  yaml << file.rdbuf();
  auto loaded = Load(yaml.str());
  ASSERT_TRUE(loaded) << loaded.error().text();
  const std::shared_ptr<Manifest> decoded = fullManifestFixture();
  EXPECT_TRUE(**loaded == *decoded);
  EXPECT_EQ(decoded->CLI.Name, "v\"q\\");
  EXPECT_EQ(decoded->CLI.Short, "tab\there, newline\nthere, \xc3\xa9, ?\?= trigraph, \x01 control");
  ASSERT_EQ(decoded->Workflow.Commands.size(), 2u);
  ASSERT_TRUE(decoded->Auth.Validate && decoded->Auth.Validate->Assert && decoded->Update.GitHub);
}

}  // namespace
}  // namespace ferno::config
