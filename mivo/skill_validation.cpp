/*
 * Decides whether a file list is a usable skill and computes a hash of its content.
 * validateNormalizedSkill finds the top-level SKILL.md, cuts out the block between its "---" lines
 * and checks the name and description that parseFrontmatter finds there; a failed check gives a
 * reason code. contentHash takes the files in list order, so equal bundles hash alike only if
 * sorted, as normalizeSkillFiles does.
 */
#include "mivo/skill_validation.h"

#include "support/sha256.h"
#include "support/text.h"

namespace mivo {
namespace {

bool isLowerAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// ^[a-z0-9]+(-[a-z0-9]+)*$
bool validSkillName(std::string_view name) {
  if (name.empty() || name.front() == '-' || name.back() == '-') return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '-') {
      // i + 1 is in range: the last character isn't "-", as tested above.
      if (name[i + 1] == '-') return false;
    } else if (!isLowerAlnum(name[i])) {
      return false;
    }
  }
  return true;
}

// Go's strings.TrimSpace: ASCII and Unicode white space.
std::string trimmed(std::string_view s) { return std::string(ferno::trimSpace(s)); }

}  // namespace

std::map<std::string, std::string> parseFrontmatter(std::string_view text) {
  std::map<std::string, std::string> out;
  for (auto line : ferno::splitString(text, "\n")) {
    // Only the first colon splits: "description: Use when: x" keeps "Use when: x". A repeated key
    // keeps its last value.
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    out[std::string(line.substr(0, colon))] = trimmed(line.substr(colon + 1));
  }
  return out;
}

SkillValidation validateNormalizedSkill(const BundleFiles& files) {
  const bundleFile* skill = nullptr;
  for (const auto& f : files)
    if (f.Path == "SKILL.md") skill = &f;
  if (!skill) return {.reason = "missing-skill-md"};
  std::string_view text = skill->Contents;
  if (text.size() < 4 || !text.starts_with("---\n")) return {.reason = "invalid-frontmatter"};
  // In "---\nname: a\n---\n" the search finds 11, so characters 4 to 10, "name: a", are the block.
  size_t end = text.find("\n---\n", 4);
  if (end == std::string_view::npos) return {.reason = "invalid-frontmatter"};
  auto fields = parseFrontmatter(text.substr(4, end - 4));
  const std::string& name = fields["name"];
  const std::string& description = fields["description"];
  // The limit counts bytes, not characters: 1024 pass, 1025 don't.
  if (!validSkillName(name) || description.empty() || description.size() > 1024) return {.reason = "invalid-frontmatter"};
  return {.valid = true, .name = name, .description = description};
}

ferno::Result<std::string> contentHash(const BundleFiles& files) {
  auto hash = ferno::Sha256::create();
  if (!hash) return ferno::fail(hash.error());
  // The length is given because a plain "\0" would make an empty view. The zero byte marks where a
  // text ends: without it, path "a" with "bc" and path "ab" with "c" would hash alike.
  const std::string_view zero("\0", 1);
  for (const auto& f : files) {
    hash->update(f.Path);
    hash->update(zero);
    hash->update(f.Contents);
    hash->update(zero);
  }
  auto hex = hash->hex();
  if (!hex) return ferno::fail(hex.error());
  return "sha256:" + *hex;
}

}  // namespace mivo
