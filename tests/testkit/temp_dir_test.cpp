/*
 * Checks that both scope-bound helpers undo their work: each test lets the object die in an inner
 * block, then looks at the file system or the environment from outside.
 */
#include "tests/testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/testkit/scoped_env.h"

namespace ferno::testkit {
namespace {

TEST(TempDirTest, IsRemovedWithItsContents) {
  std::filesystem::path kept;
  {
    TempDir dir;
    // Copied, because the folder's object is gone when the path is checked.
    kept = dir.path();
    std::filesystem::create_directory(kept / "sub");
    EXPECT_TRUE(std::filesystem::is_directory(kept / "sub"));
    EXPECT_EQ(dir / "sub", (kept / "sub").string());
  }
  EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(ScopedEnvTest, PutsBackWhatWasThereBeforeTheFirstChange) {
  ::setenv("VORN_TESTKIT_SET", "before", 1);
  ::unsetenv("VORN_TESTKIT_UNSET");
  {
    ScopedEnv env;
    env.set("VORN_TESTKIT_SET", "one");
    // A second change must not replace the remembered "before" with "one".
    env.set("VORN_TESTKIT_SET", "two");
    env.unset("VORN_TESTKIT_SET");
    env.set("VORN_TESTKIT_UNSET", "now set");
    EXPECT_EQ(std::getenv("VORN_TESTKIT_SET"), nullptr);
    EXPECT_STREQ(std::getenv("VORN_TESTKIT_UNSET"), "now set");
  }
  EXPECT_STREQ(std::getenv("VORN_TESTKIT_SET"), "before");
  EXPECT_EQ(std::getenv("VORN_TESTKIT_UNSET"), nullptr);
  ::unsetenv("VORN_TESTKIT_SET");
}

}  // namespace
}  // namespace ferno::testkit
