#include "mivo/skill_validation.h"

#include <dlfcn.h>
#include <openssl/evp.h>

#include <fmt/format.h>

#include "support/text.h"

namespace mivo {
namespace {

bool isLowerAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// ^[a-z0-9]+(-[a-z0-9]+)*$
bool validSkillName(std::string_view name) {
  if (name.empty() || name.front() == '-' || name.back() == '-') return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '-') {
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
  size_t end = text.find("\n---\n", 4);
  if (end == std::string_view::npos) return {.reason = "invalid-frontmatter"};
  auto fields = parseFrontmatter(text.substr(4, end - 4));
  const std::string& name = fields["name"];
  const std::string& description = fields["description"];
  if (!validSkillName(name) || description.empty() || description.size() > 1024) return {.reason = "invalid-frontmatter"};
  return {.valid = true, .name = name, .description = description};
}

namespace {

// libcrypto's digest entry points, loaded on first use: most invocations of a program that carries
// the installer never hash anything, and the library costs start-up time when linked.
struct Digests {
  decltype(&::EVP_MD_CTX_new) ctx_new = nullptr;
  decltype(&::EVP_MD_CTX_free) ctx_free = nullptr;
  decltype(&::EVP_sha256) sha256 = nullptr;
  decltype(&::EVP_DigestInit_ex) init = nullptr;
  decltype(&::EVP_DigestUpdate) update = nullptr;
  decltype(&::EVP_DigestFinal_ex) final = nullptr;
};

template <class F>
void bind(void* handle, const char* name, F& entry) {
  entry = reinterpret_cast<F>(::dlsym(handle, name));
}

const Digests* digests() {
  static const Digests* loaded = [] () -> const Digests* {
    void* handle = ::dlopen("libcrypto.so.3", RTLD_LAZY | RTLD_LOCAL);
    if (!handle) return nullptr;
    static Digests d;
    bind(handle, "EVP_MD_CTX_new", d.ctx_new);
    bind(handle, "EVP_MD_CTX_free", d.ctx_free);
    bind(handle, "EVP_sha256", d.sha256);
    bind(handle, "EVP_DigestInit_ex", d.init);
    bind(handle, "EVP_DigestUpdate", d.update);
    bind(handle, "EVP_DigestFinal_ex", d.final);
    bool complete = d.ctx_new && d.ctx_free && d.sha256 && d.init && d.update && d.final;
    return complete ? &d : nullptr;
  }();
  return loaded;
}

}  // namespace

ferno::Result<std::string> contentHash(const BundleFiles& files) {
  const Digests* evp = digests();
  if (!evp) return ferno::fail("load libcrypto: libcrypto.so.3 is missing or incomplete");
  EVP_MD_CTX* ctx = evp->ctx_new();
  if (!ctx) return ferno::fail("sha256: out of memory");
  evp->init(ctx, evp->sha256(), nullptr);
  const unsigned char zero = 0;
  for (const auto& f : files) {
    evp->update(ctx, f.Path.data(), f.Path.size());
    evp->update(ctx, &zero, 1);
    evp->update(ctx, f.Contents.data(), f.Contents.size());
    evp->update(ctx, &zero, 1);
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  evp->final(ctx, digest, &length);
  evp->ctx_free(ctx);
  std::string out = "sha256:";
  for (unsigned i = 0; i < length; ++i) out += fmt::format("{:02x}", digest[i]);
  return out;
}

}  // namespace mivo
