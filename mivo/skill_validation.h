#pragma once
// What makes a bundle a skill (a SKILL.md with a name and a description in its front matter), and
// the content hash that tells an up-to-date installation from a stale one.
#include <map>
#include <string>
#include <string_view>

#include "mivo/skill_bundle.h"
#include "support/error.h"

namespace mivo {

struct SkillValidation {
  bool valid = false;
  std::string name{};
  std::string description{};
  std::string reason{};  // "missing-skill-md" or "invalid-frontmatter" when not valid
};

SkillValidation validateNormalizedSkill(const BundleFiles& files);

// "key: value" lines: the key is the text before the first ":" as it stands, the value is trimmed;
// a later key replaces an earlier one; lines without ":" are ignored.
std::map<std::string, std::string> parseFrontmatter(std::string_view text);

// "sha256:" and 64 lower-case hex digits over path, NUL, contents, NUL of every file in order.
// Fails only when libcrypto cannot be loaded.
ferno::Result<std::string> contentHash(const BundleFiles& files);

}  // namespace mivo
