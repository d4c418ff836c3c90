// The compiled-in agent skill: its files, its generated module reference, and `vorn skill install`
// on a fresh home through the runner.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "config/embedded_manifest.h"
#include "embedded/vorn_skill.h"
#include "ferno/app.h"
#include "generated/modules.h"
#include "generated/module_tables.h"
#include "generated/vorn_tables.h"
#include "mivo/skill_bundle.h"
#include "mivo/skill_validation.h"
#include "module_data.h"
#include "tests/testkit/module_specs.h"
#include "support/in_stream.h"
#include "support/out_stream.h"
#include "tests/testkit/scoped_env.h"
#include "tests/testkit/temp_dir.h"

namespace ferno::generated {
namespace {

using testkit::VornSpecs;

// The command word of a group: its first word in lower case, so "Beta Things" gives "beta".
// Without a space, find returns npos and substr keeps the whole name. The cast to unsigned char is
// needed because tolower is undefined for negative values.
std::string groupWord(std::string_view group) {
  std::string out;
  for (char c : group.substr(0, group.find(' '))) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Resolves the compiled-in files the way the installer test below does, then validates the result,
// so a broken skill is found before anything is written to disk.
TEST(SkillBundle, CompiledInFilesFormAValidSkillNamedVorn) {
  auto bundle = mivo::resolveSkillBundle(mivo::SkillBundle::fromFS(embedded::vorn_skill(), "vorn"));
  ASSERT_TRUE(bundle.has_value()) << bundle.error().text();
  std::vector<std::string> paths;
  for (const auto& f : bundle->files) {
    paths.push_back(f.Path);
    EXPECT_EQ(f.Mode, 0444u) << f.Path;
  }
  // The paths are relative to the skill's folder and in byte order, where the capital S of
  // SKILL.md comes before lower-case letters.
  EXPECT_EQ(paths, (std::vector<std::string>{"SKILL.md", "agents/openai.yaml", "references/catalog.md",
                                             "references/modules/vorn-gateway-api.md"}));
  auto skill = mivo::validateNormalizedSkill(bundle->files);
  EXPECT_TRUE(skill.valid);
  EXPECT_EQ(skill.name, "vorn");
  EXPECT_EQ(skill.description, ">");
}

TEST(SkillBundle, ModuleReferenceListsEveryCommandWithItsFlags) {
  // Here the path starts at the root of the compiled-in files, so it includes the "vorn" folder
  // that the bundle paths leave out.
  auto page = embedded::vorn_skill().read("vorn/references/modules/vorn-gateway-api.md");
  ASSERT_TRUE(page.has_value());
  const std::string text(*page);
  EXPECT_TRUE(text.starts_with("# " + std::string(VornTables().Service) + "\n"));
  // The page must say which source the module was made from, so its values are taken from the data
  // file and not repeated here.
  const auto& module = testing::moduleDocument()["module"]["source"];
  for (const char* key : {"backend", "repository", "tag", "commit", "file"})
    EXPECT_NE(text.find(module[key].GetString()), std::string::npos) << key;
  EXPECT_NE(text.find("`openapi3`"), std::string::npos);

  size_t headings = 0;
  // Starting one character further each time moves past the last match. Group headings are not
  // counted, because "## " has a space where the third # would be.
  for (size_t at = text.find("\n### "); at != std::string::npos; at = text.find("\n### ", at + 1)) ++headings;
  EXPECT_EQ(headings, 65u);
  ASSERT_EQ(VornSpecs().size(), 65u);
  for (const auto& spec : VornSpecs()) {
    // The closing backquote and newline keep a use from matching a longer one that begins with the
    // same words.
    const std::string heading = "\n### `vorn " + groupWord(spec.Group) + " " + std::string(spec.Use) + "`\n";
    SCOPED_TRACE(heading);
    size_t start = text.find(heading);
    ASSERT_NE(start, std::string::npos);
    EXPECT_NE(text.find("\n## " + std::string(spec.Group) + "\n"), std::string::npos);
    // The entry runs to the next heading, or to the end of the page for the last one. Checking
    // inside this slice keeps a line of another command from satisfying the test.
    size_t end = text.find("\n### ", start + 1);
    const std::string entry = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    EXPECT_NE(entry.find("- Summary: " + std::string(spec.Short) + "\n"), std::string::npos);
    EXPECT_NE(entry.find("- HTTP: `" + std::string(spec.Method) + " " + std::string(spec.PathTpl) + "`\n"), std::string::npos);
    EXPECT_NE(entry.find("- Auth: required\n"), std::string::npos);
    if (spec.Params.empty()) {
      EXPECT_NE(entry.find("- Flags: none\n"), std::string::npos);
    }
    // The backquote after the flag rules out longer flags with the same start, and the text after
    // the location is left open.
    for (const auto& p : spec.Params)
      EXPECT_NE(entry.find("  - `--" + std::string(p.Flag) + "` (" + std::string(p.In)), std::string::npos) << p.Flag;
  }
}

struct Outcome {
  int status;
  std::string out, err;
};

// Runs the command inside the test process with HOME and the working directory pointed at
// temporary folders, so that an install does not touch the real ones.
class SkillInstall : public ::testing::Test {
 protected:
  testkit::TempDir home, cwd;
  testkit::ScopedEnv env;
  // Read while the fixture is constructed, before SetUp changes the directory.
  std::filesystem::path saved = std::filesystem::current_path();

  void SetUp() override {
    env.set("HOME", home.path().string());
    std::filesystem::current_path(cwd.path().string());
  }
  // Runs before the members are destroyed, so the process has left the temporary folder by the
  // time `cwd` goes away.
  void TearDown() override { std::filesystem::current_path(saved); }

  // Each call builds new streams and a new factory, so successive runs in one test share only what
  // is on disk, as separate starts of the program would.
  Outcome run(std::vector<std::string> args) {
    ferno::StringOutStream out, err;
    StringInStream noInput;
    auto f = runtime::newFactory(*config::Load(config::kEmbeddedManifest), out, err, noInput);
    f->Mount = MountModules;
    int status = ferno::run(f, std::move(args));
    return {status, out.str(), err.str()};
  }
};

// The three runs build on each other: the dry run needs the untouched home, and the last one needs
// the finished install.
TEST_F(SkillInstall, FreshHomeThenIdempotentAndDryRun) {
  const std::string target = home / ".agents/skills/vorn";
  Outcome dry = run({"skill", "install", "--scope", "user", "--agent", "codex", "--yes", "--dry-run"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out, "  - vorn -> " + target + " (codex)\n");
  // Looks at the top folder, so even an empty parent directory left by the dry run would fail.
  EXPECT_FALSE(std::filesystem::exists(home / ".agents"));

  Outcome first = run({"skill", "install", "--scope", "user", "--agent", "codex", "--yes"});
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, "  - vorn -> " + target + " (codex)\n");
  for (const char* f : {"SKILL.md", "agents/openai.yaml", "references/catalog.md", "references/modules/vorn-gateway-api.md"}) {
    struct stat st {};
    ASSERT_EQ(::stat((target + "/" + f).c_str(), &st), 0) << f;
    // The mask removes the file type bits from st_mode and leaves the permissions, which must be
    // read-only for everyone.
    EXPECT_EQ(st.st_mode & 0777, 0444u) << f;
  }
  std::ifstream meta(target + "/.mivo.json");
  std::string text((std::istreambuf_iterator<char>(meta)), std::istreambuf_iterator<char>());
  auto bundle = mivo::resolveSkillBundle(mivo::SkillBundle::fromFS(embedded::vorn_skill(), "vorn"));
  // The record is compared byte for byte, including key order and the last newline. The hash is
  // computed from the compiled-in files, so editing the skill does not require a change here.
  EXPECT_EQ(text, "{\n  \"schemaVersion\": 1,\n  \"appId\": \"vorn\",\n  \"skillName\": \"vorn\",\n  \"source\": \"bundled\",\n"
                  "  \"hash\": \"" + *mivo::contentHash(bundle->files) + "\"\n}\n");

  Outcome second = run({"skill", "install", "--scope", "user", "--agent", "codex", "--yes"});
  EXPECT_EQ(second.status, 0);
  // With the same content already in place, the run succeeds and prints nothing, not even the
  // target line.
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err, "");
}

TEST_F(SkillInstall, ConflictIsAGeneralError) {
  // An empty folder at the target is enough for a conflict: what counts is the missing .mivo.json,
  // not the files inside.
  std::filesystem::create_directories(home / ".claude/skills/vorn");
  Outcome blocked = run({"skill", "install", "--scope", "user", "--agent", "claude-code", "--yes"});
  EXPECT_EQ(blocked.status, 1);
  EXPECT_EQ(blocked.out, "");
  EXPECT_EQ(blocked.err, "Error: Installation has conflicts.\n  " + (home / ".claude/skills/vorn") +
                            ": not managed by this installer (no readable .mivo.json)\n"
                            "Rerun with --force to replace them.\n");
  Outcome forced = run({"skill", "install", "--scope", "user", "--agent", "claude-code", "--yes", "--force"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  // The record now exists, so the folder that was foreign before counts as installed by this
  // program.
  EXPECT_TRUE(std::filesystem::exists(home / ".claude/skills/vorn/.mivo.json"));
}

}  // namespace
}  // namespace ferno::generated
