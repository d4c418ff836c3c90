/*
 * Checks the manifest that the whole process shares: Bind replaces it, Active returns it, and
 * threads may do both at once. The binding outlives a test, so tests that bind one end with
 * Bind(nullptr).
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "config/active_manifest.h"
#include "config/embedded_manifest.h"

namespace ferno::config {
namespace {

TEST(ActiveManifestDeathTest, ActiveBeforeBindStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Bind(nullptr);
        Active();
      },
      "config: Active\\(\\) called before Bind\\(\\)");
}

TEST(ActiveManifest, BindStoresTheReferenceNotACopy) {
  auto m = Load(kEmbeddedManifest);
  ASSERT_TRUE(m);
  Bind(*m);
  EXPECT_EQ(Active().get(), m->get());
  (*m)->CLI.Name = "changed";
  EXPECT_EQ(Active()->CLI.Name, "changed");
  Bind(nullptr);
}

TEST(ActiveManifest, ReadersSeeOneOfTheBoundManifests) {
  auto a = Load("cli: {name: a}\n");
  auto b = Load("cli: {name: b}\n");
  ASSERT_TRUE(a && b);
  // Must come before the threads start, since a reader that calls Active() with nothing bound
  // would stop the program. From here on a reader can see only "a" or "b".
  Bind(*a);
  std::vector<std::thread> threads;
  std::atomic<int> bad = 0;
  threads.emplace_back([&] {
    for (int i = 0; i < 2000; ++i) Bind(i % 2 ? *a : *b);
  });
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        auto name = Active()->CLI.Name;
        if (name != "a" && name != "b") ++bad;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(bad, 0);
  Bind(nullptr);
}

}  // namespace
}  // namespace ferno::config
