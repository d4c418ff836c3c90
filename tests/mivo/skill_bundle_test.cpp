// Skill bundles: path rules, ignored names, the file-tree and folder readers, front matter and hash.
#include <gtest/gtest.h>

#include <unistd.h>

#include "mivo/skill_bundle.h"
#include "mivo/skill_validation.h"
#include "mivo_fixture.h"

namespace mivo {
namespace {

using testing::TempDir;
using testing::makeDir;
using testing::writeText;

// Keeps the order of the bundle, so comparing the list checks the sorting too.
std::vector<std::string> paths(const BundleFiles& files) {
  std::vector<std::string> out;
  for (const auto& f : files) out.push_back(f.Path);
  return out;
}

TEST(SkillBundle, InvalidPathsFailAndIgnoredNamesAreDropped) {
  // One bad path fails the whole bundle, although the SKILL.md beside it is fine. The cases cover
  // parent and dot elements, absolute paths, empty elements, backslashes, a drive prefix, the
  // empty path and a trailing slash.
  for (const std::string bad : {"../x", "/x", "a//b", "a\\b", "C:x", "", "a/./b", "a/"}) {
    SCOPED_TRACE(bad);
    auto r = normalizeSkillFiles({{"SKILL.md", "x", 0}, {bad, "y", 0}});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().text(), "invalid skill file path: " + bad);
  }
  // Ignored names are dropped without an error, at the top and in subfolders alike, so one of
  // seven files remains. Dropping .mivo.json keeps a bundle from supplying the metadata file that
  // the installer writes itself.
  auto kept = normalizeSkillFiles({{"notes/.DS_Store", "", 0}, {"x.swp", "", 0}, {"notes~", "", 0},
                                   {".git/config", "", 0}, {".mivo.json", "", 0}, {"a/.git", "", 0}, {"b.md", "b", 0}});
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(paths(kept->files), std::vector<std::string>{"b.md"});
  // An ignored element ends the examination: later elements are not checked.
  auto dropped = normalizeBundlePath(".git/../x");
  // Two answers in one: a value means the path is not invalid, and a false second member means the
  // file is to be left out.
  ASSERT_TRUE(dropped.has_value());
  EXPECT_FALSE(dropped->second);
}

TEST(SkillBundle, DuplicatesFailAndModesAreNormalised) {
  // The same path twice is an error, even with different content; neither entry wins.
  auto dup = normalizeSkillFiles({{"a.md", "1", 0}, {"a.md", "2", 0}});
  ASSERT_FALSE(dup.has_value());
  EXPECT_EQ(dup.error().text(), "duplicate skill file: a.md");

  // Mode 0 becomes the default 0644, 0104755 loses its file type bits and becomes 0755, and 0640
  // stays. Sorting is by byte value, so the capital S comes before a and b.
  auto files = normalizeSkillFiles({{"b.md", "", 0}, {"SKILL.md", "", 0104755}, {"a/c.md", "", 0640}});
  ASSERT_TRUE(files.has_value());
  EXPECT_EQ(paths(files->files), (std::vector<std::string>{"SKILL.md", "a/c.md", "b.md"}));
  EXPECT_EQ(files->files[0].Mode, 0755u);
  EXPECT_EQ(files->files[1].Mode, 0640u);
  EXPECT_EQ(files->files[2].Mode, 0644u);
  EXPECT_EQ(files->byPath.at("a/c.md")->Path, "a/c.md");
}

TEST(SkillBundle, FrontMatterValidation) {
  // An empty `reason` marks a valid text; `skill` is the expected name and stays empty on failure.
  struct Case {
    std::string name, text, reason, skill;
  };
  // Exactly at the limit; one more "d" makes 1025 bytes and must fail.
  const std::string longDesc(1024, 'd');
  const Case cases[] = {
      {"valid", "---\nname: my-skill-2\ndescription: Does things.\n---\nbody", "", "my-skill-2"},
      {"folded description", "---\nname: vorn\ndescription: >\n  two\n  lines\n---\n", "", "vorn"},
      {"1024-byte description", "---\nname: a\ndescription: " + longDesc + "\n---\n", "", "a"},
      {"1025-byte description", "---\nname: a\ndescription: " + longDesc + "d\n---\n", "invalid-frontmatter", ""},
      {"carriage return on the opening line", "---\r\nname: a\ndescription: d\n---\n", "invalid-frontmatter", ""},
      {"closing line without newline", "---\nname: a\ndescription: d\n---", "invalid-frontmatter", ""},
      {"capital letter", "---\nname: Skill\ndescription: d\n---\n", "invalid-frontmatter", ""},
      {"space", "---\nname: my skill\ndescription: d\n---\n", "invalid-frontmatter", ""},
      {"double hyphen", "---\nname: my--skill\ndescription: d\n---\n", "invalid-frontmatter", ""},
      {"quoted", "---\nname: \"skill\"\ndescription: d\n---\n", "invalid-frontmatter", ""},
      {"indented name", "---\n  name: skill\ndescription: d\n---\n", "invalid-frontmatter", ""},
      {"no description", "---\nname: skill\n---\n", "invalid-frontmatter", ""},
      {"later key wins", "---\nname: Bad\nname: good\ndescription: d\n---\n", "", "good"},
      {"no front matter", "# title\n", "invalid-frontmatter", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto files = normalizeSkillFiles({{"SKILL.md", c.text, 0}});
    ASSERT_TRUE(files.has_value());
    SkillValidation v = validateNormalizedSkill(files->files);
    EXPECT_EQ(v.valid, c.reason.empty());
    EXPECT_EQ(v.reason, c.reason);
    EXPECT_EQ(v.name, c.skill);
  }
  auto none = normalizeSkillFiles({{"README.md", "x", 0}});
  EXPECT_EQ(validateNormalizedSkill(none->files).reason, "missing-skill-md");
  // The indented "x: y" is not taken for a key, and the folded lines are not joined: the
  // description is just the marker after the colon.
  auto folded = normalizeSkillFiles({{"SKILL.md", "---\nname: vorn\ndescription: >\n  x: y\n---\n", 0}});
  EXPECT_EQ(validateNormalizedSkill(folded->files).description, ">");
}

TEST(SkillBundle, HashFeedsSortedFilesAndIgnoresModes) {
  // Same content in another order and with other modes. Normalising sorts both lists, and the hash
  // takes in paths and contents only, so a change of mode alone does not alter it.
  auto a = normalizeSkillFiles({{"b.md", "B", 0600}, {"SKILL.md", "S", 0}, {"a/c.md", "C", 0}});
  auto b = normalizeSkillFiles({{"SKILL.md", "S", 0755}, {"a/c.md", "C", 0444}, {"b.md", "B", 0}});
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*contentHash(a->files), *contentHash(b->files));
  // sha256 of "SKILL.md\0S\0a/c.md\0C\0b.md\0B\0"
  EXPECT_EQ(*contentHash(a->files), "sha256:ace32bbee0c1bb66ae2dba6bd2d1d844dc090ef6f381d04baf4f7e9ebdbace9a");
}

TEST(SkillBundle, FileTreeReaderSkipsIgnoredFoldersAndChecksTheRoot) {
  static const ferno::EmbeddedFile files[] = {
      {"skill/SKILL.md", "s"},      {"skill/.git/config", "g"}, {"skill/refs/a.md", "a"},
      {"skill/refs/a.md~", "old"},  {"other/x.md", "x"},
  };
  ferno::EmbeddedTree tree(files);
  // Slashes around the root are tolerated, and the resulting paths are relative to it.
  auto read = readSkillBundle(SkillBundle::fromFS(tree, "/skill/"));
  ASSERT_TRUE(read.has_value()) << read.error().text();
  EXPECT_EQ(paths(read->files), (std::vector<std::string>{"SKILL.md", "refs/a.md"}));
  // The entries above give no mode; the reader reports them as read-only.
  EXPECT_EQ(read->files[0].Mode, 0444u);

  // An empty root means the whole tree, where two of the five entries are ignored.
  auto top = readFSBundleFiles(&tree, "");
  ASSERT_TRUE(top.has_value());
  EXPECT_EQ(top->size(), 3u);  // other/x.md, skill/SKILL.md, skill/refs/a.md

  // The root is refused, not cleaned up: "a/../skill" fails although a folder `skill` exists.
  for (const char* bad : {"a/../skill", "./skill", "a//b"}) {
    SCOPED_TRACE(bad);
    auto r = readFSBundleFiles(&tree, bad);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().text(), "invalid skill fs root");
  }
  // A null tree, an absent root and an empty bundle each come back as an error result.
  EXPECT_EQ(readFSBundleFiles(nullptr, "x").error().text(), "missing skill fs");
  EXPECT_FALSE(readFSBundleFiles(&tree, "absent").has_value());
  EXPECT_EQ(readSkillBundle(SkillBundle()).error().text(), "missing skill bundle");
}

TEST(SkillBundle, DirectoryReaderKeepsModesAndSkipsLinksAndGit) {
  TempDir dir;
  writeText(dir / "SKILL.md", "s");
  writeText(dir / "bin/run.sh", "#!/bin/sh\n");
  ::chmod((dir / "bin/run.sh").c_str(), 0750);
  writeText(dir / ".git/HEAD", "ref");
  writeText(dir / "outside.txt", "secret");
  // The link points to a file in the same folder. That file is read under its own name, while
  // link.md is left out.
  ASSERT_EQ(::symlink((dir / "outside.txt").c_str(), (dir / "link.md").c_str()), 0);
  auto read = resolveSkillBundle(SkillBundle::fromDirectory(dir.path().string()));
  ASSERT_TRUE(read.has_value()) << read.error().text();
  EXPECT_EQ(paths(read->files), (std::vector<std::string>{"SKILL.md", "bin/run.sh", "outside.txt"}));
  EXPECT_EQ(read->byPath.at("bin/run.sh")->Mode, 0750u);
  // A bundle read from a folder reports the same source as one built in memory, with no source id.
  EXPECT_EQ(read->source, "bundled");
  EXPECT_TRUE(read->sourceID.empty());
  EXPECT_FALSE(resolveSkillBundle(SkillBundle::fromDirectory(dir / "missing")).has_value());
}

}  // namespace
}  // namespace mivo
