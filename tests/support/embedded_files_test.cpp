/*
 * Checks reading, listing and walking an embedded file tree by relative, slash-separated paths,
 * with "." as the root. Most tests share one fixture tree through tree(), while the last builds
 * its own from a list. A walk callback steers the traversal by what it returns: go on, skip a
 * folder, or fail and end the walk.
 */
#include "support/embedded_files.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "embedded/support_fixture_tree.h"

namespace ferno {
namespace {

const EmbeddedTree& tree() { return embedded::support_fixture_tree(); }

TEST(EmbeddedTree, ReadsBytesExactly) {
  auto skill = tree().read("SKILL.md");
  ASSERT_TRUE(skill);
  EXPECT_EQ(*skill, "---\nname: sample\n---\n# Sample\n");
  auto bytes = tree().read("docs/bytes.bin");
  ASSERT_TRUE(bytes);
  // The length 9 is given (3 bytes plus the 6 of "binary") because the first byte is NUL, which
  // would end a C string at once. The literal is split since b is a hex digit and would be taken
  // into the \x01 escape.
  EXPECT_EQ(*bytes, std::string_view("\x00\xff\x01" "binary", 9));
  auto empty = tree().read("empty.txt");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST(EmbeddedTree, MissingFilesAndFoldersCannotBeRead) {
  // Paths are matched as written: a leading slash or "./" is not normalized away, and "a/x" is
  // just the start of a/x.txt.
  for (const char* path : {"nope", "docs", "docs/", "/SKILL.md", "./SKILL.md", "a/x"}) {
    auto r = tree().read(path);
    ASSERT_FALSE(r) << path;
    EXPECT_EQ(r.error().text(), std::string("open ") + path + ": file does not exist");
  }
}

TEST(EmbeddedTree, ExistenceOfFilesAndFolders) {
  EXPECT_TRUE(tree().exists("."));
  EXPECT_TRUE(tree().exists("docs"));
  EXPECT_TRUE(tree().isDir("docs/deep"));
  EXPECT_TRUE(tree().exists("docs/deep/note.md"));
  EXPECT_FALSE(tree().isDir("docs/deep/note.md"));
  // A bare prefix of a folder name is not a folder; the match has to end at a slash.
  EXPECT_FALSE(tree().exists("doc"));
  EXPECT_FALSE(tree().exists("docs/dee"));
}

TEST(EmbeddedTree, ReadDirOrdersByName) {
  auto top = tree().readDir(".");
  ASSERT_TRUE(top);
  std::vector<std::string> names;
  for (const auto& e : *top) names.push_back(std::string(e.name) + (e.isDir ? "/" : ""));
  // Names are compared, not full paths. By path a.txt would precede a/x.txt, since '.' sorts
  // before '/', but as a name "a" comes before "a.txt".
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "SKILL.md", "a/", "a.txt", "docs/", "empty.txt"}));
  EXPECT_FALSE(tree().readDir("SKILL.md"));
}

TEST(EmbeddedTree, WalkIsDepthFirstInLexicalOrderAndCanSkipFolders) {
  std::vector<std::string> seen;
  auto st = tree().walk(".", [&](const EmbeddedEntry& e) -> Result<WalkStep> {
    seen.push_back(std::string(e.path) + (e.isDir ? "/" : ""));
    // A folder is visited before its content, so docs/deep/ is recorded while note.md below it is
    // not.
    if (e.isDir && e.name == "deep") return WalkStep::SkipDir;
    return WalkStep::Continue;
  });
  ASSERT_TRUE(st);
  EXPECT_EQ(seen, (std::vector<std::string>{"./", ".hidden", "SKILL.md", "a/", "a/x.txt", "a.txt", "docs/",
                                            "docs/bytes.bin", "docs/deep/", "empty.txt"}));

  seen.clear();
  ASSERT_TRUE(tree().walk("docs", [&](const EmbeddedEntry& e) -> Result<WalkStep> {
    seen.push_back(std::string(e.path));
    return WalkStep::Continue;
  }));
  EXPECT_EQ(seen, (std::vector<std::string>{"docs", "docs/bytes.bin", "docs/deep", "docs/deep/note.md"}));
}

TEST(EmbeddedTree, WalkStopsAtTheFirstError) {
  int visits = 0;
  auto st = tree().walk(".", [&](const EmbeddedEntry& e) -> Result<WalkStep> {
    ++visits;
    if (e.path == "a.txt") return fail("stop here");
    return WalkStep::Continue;
  });
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().text(), "stop here");
  // The root counts as a visit: ".", .hidden, SKILL.md, a, a/x.txt, a.txt.
  EXPECT_EQ(visits, 6);
  EXPECT_FALSE(tree().walk("missing", [](const EmbeddedEntry&) -> Result<WalkStep> { return WalkStep::Continue; }));
}

TEST(EmbeddedTree, TreeFromAListInAnyOrder) {
  const EmbeddedFile files[] = {{"z.txt", "z"}, {"b/c.txt", "c"}, {"a.txt", "a"}};
  EmbeddedTree t(files);
  std::vector<std::string_view> seen;
  ASSERT_TRUE(t.walk(".", [&](const EmbeddedEntry& e) -> Result<WalkStep> {
    seen.push_back(e.path);
    return WalkStep::Continue;
  }));
  // The list has no entry for b; that folder arises from the path b/c.txt.
  EXPECT_EQ(seen, (std::vector<std::string_view>{".", "a.txt", "b", "b/c.txt", "z.txt"}));
  EXPECT_EQ(*t.read("b/c.txt"), "c");
  EmbeddedTree empty{std::span<const EmbeddedFile>{}};
  EXPECT_TRUE(empty.readDir(".") && empty.readDir(".")->empty());
  EXPECT_TRUE(empty.exists("."));
}

}  // namespace
}  // namespace ferno
