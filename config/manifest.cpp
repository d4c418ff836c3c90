/*
 * Turns the bytes of cli.yaml into a checked Manifest. Load first decodes: walkManifest drives a
 * YamlReader over the parsed nodes, and the reader fills the struct as it follows the layout. The
 * check functions then normalise values in place before testing them, so callers see the
 * normalised form, and the remaining defaults are filled last. Decoding problems travel as
 * exceptions up to decodeManifest, which turns them into an error Result; the checks return theirs
 * directly.
 */
#include "config/manifest.h"

#include <exception>
#include <string>
#include <utility>

#include "config/manifest_layout.h"
#include "config/workflow.h"
#include "config/yaml_decode.h"
#include "support/text.h"
#include "support/quote.h"

namespace ferno::config {
namespace {

using namespace yamldecode;

std::string trimmed(std::string_view s) { return std::string(trimSpace(s)); }
std::string trimmedLower(std::string_view s) { return toLower(trimSpace(s)); }

// Reads the manifest's layout from YAML nodes: keys not in it are ignored, a missing key or a null
// leaves the zero value, and a node of the wrong kind throws YamlTypeError, naming the key of a
// plain field.
class YamlReader {
 public:
  explicit YamlReader(const YamlNode& root) : node_(&root) {}

  template <class T>
  void field(const char* key, const char*, T& value) {
    // readInto is chosen by the type of the member, so a member of a new type needs a readInto
    // that accepts it.
    readField(*node_, key, [&](const YamlNode& n) { readInto(n, value); });
  }
  template <class T, class Walk>
  void record(const char* key, const char*, const char* into, const char*, T& value, Walk walk) {
    within(yamldecode::field(*node_, key), into, [&] { walk(value); });
  }
  template <class T, class Walk>
  void optional(const char* key, const char*, const char* into, const char*, std::optional<T>& value, Walk walk) {
    const YamlNode& n = yamldecode::field(*node_, key);
    // The value is created only when the node is present, which lets checkAuth tell a manifest
    // without a login block from one that has it.
    if (!absent(n)) within(n, into, [&] { walk(value.emplace()); });
  }
  template <class T, class Walk>
  void list(const char* key, const char*, const char* listInto, const char* into, const char*, std::vector<T>& values,
            Walk walk) {
    const YamlNode& n = yamldecode::field(*node_, key);
    if (absent(n)) return;
    requireSequence(n, listInto);
    // Each element is appended first and filled through a reference into the vector; a walk must
    // not keep that reference, because the next emplace_back can move the elements.
    for (const YamlNode* item : n.items) within(*item, into, [&] { walk(values.emplace_back()); });
  }

 private:
  // Makes n the current node while fn runs, then returns to the enclosing one, so nested walks
  // look up keys in their own mapping. For auth.login.type, node_ goes from the root to auth to
  // login and back. If fn throws, node_ is not put back; decodeManifest abandons the reader in
  // that case.
  template <class Fn>
  void within(const YamlNode& n, const char* into, Fn fn) {
    requireMapping(n, into);
    const YamlNode* outer = std::exchange(node_, &n);
    fn();
    node_ = outer;
  }

  // Not owned: it points into the parsed document, which has to outlive the reader.
  const YamlNode* node_;
};

Result<Manifest> decodeManifest(std::string_view bytes) {
  auto doc = YamlDocument::parse(bytes);
  if (!doc) return fail(wrap(doc.error(), "parse cli.yaml"));
  try {
    const YamlNode& root = doc->root();
    requireMapping(root, "Manifest");
    Manifest m;
    YamlReader reader(root);
    walkManifest(reader, m);
    return m;
  } catch (const std::exception& e) {  // a YamlTypeError, or whatever else a decoder meets
    return fail(wrap(Error(e.what()), "parse cli.yaml"));
  }
}

bool startsWithSlash(std::string_view s) { return !s.empty() && s.front() == '/'; }

Status checkUpdate(UpdateInfo& update) {
  if (!update.GitHub) return {};
  auto& gh = *update.GitHub;
  gh.Owner = trimmed(gh.Owner);
  gh.Repo = trimmed(gh.Repo);
  gh.Asset = trimmed(gh.Asset);
  if (gh.Owner.empty() || gh.Repo.empty() || gh.Asset.empty())
    return fail("update.github.owner, update.github.repo, and update.github.asset are required");
  return {};
}

// A login block is checked whenever it is present, even if the default type is not oauth.
Status checkAuth(AuthInfo& auth) {
  auth.DefaultType = trimmedLower(auth.DefaultType);
  auth.APIKeyHeader = trimmed(auth.APIKeyHeader);
  // A reference to the value normalised above, so " OAuth " compares equal to "oauth".
  const auto& t = auth.DefaultType;
  if (!t.empty() && t != "bearer" && t != "apikey" && t != "basic" && t != "oauth")
    return fail("auth.default_type must be one of bearer, apikey, basic, or oauth");

  if (auth.Validate && auth.Validate->Assert) {
    auto& a = *auth.Validate->Assert;
    a.Field = trimmed(a.Field);
    if (a.Field.empty() && !a.NonEmpty) return fail("auth.validate.assert requires field or non_empty");
  }

  if (!auth.Login) {
    if (t == "oauth") return fail("auth.default_type oauth requires an auth.login block");
    return {};
  }
  auto& login = *auth.Login;
  login.Type = trimmedLower(login.Type);
  login.StartPath = trimmed(login.StartPath);
  login.TokenPath = trimmed(login.TokenPath);
  login.RefreshPath = trimmed(login.RefreshPath);
  // There is no default type, so a login block that omits it fails here as well.
  if (login.Type != "oauth_device") return failf("auth.login.type must be {}", quote("oauth_device"));
  if (login.StartPath.empty() || login.TokenPath.empty())
    return fail("auth.login.start_path and auth.login.token_path are required");
  if (!startsWithSlash(login.StartPath) || !startsWithSlash(login.TokenPath))
    return fail("auth.login.start_path and auth.login.token_path must start with /");
  if (!login.RefreshPath.empty() && !startsWithSlash(login.RefreshPath))
    return fail("auth.login.refresh_path must start with /");
  return {};
}

Status checkCommandPath(CLIInfo& cli) {
  cli.CommandPath = trimmedLower(cli.CommandPath);
  if (cli.CommandPath.empty()) cli.CommandPath = "auto";
  const auto& p = cli.CommandPath;
  if (p != "auto" && p != "flat" && p != "namespaced")
    return failf("cli.command_path must be one of {}, {}, or {}", quote("auto"), quote("flat"),
                 quote("namespaced"));
  return {};
}

// Needs the non-empty Name that Load checks first. For "acme" the defaults are "acme",
// "ACME_CONFIG_DIR" and "ACME_HOST"; values given in the manifest are kept.
void fillDefaults(CLIInfo& cli) {
  const std::string upper = toUpper(cli.Name);
  if (cli.ConfigDir.empty()) cli.ConfigDir = cli.Name;
  if (cli.ConfigDirEnv.empty()) cli.ConfigDirEnv = upper + "_CONFIG_DIR";
  if (cli.HostEnv.empty()) cli.HostEnv = upper + "_HOST";
}

}  // namespace

Result<std::shared_ptr<Manifest>> Load(std::string_view bytes) {
  VORN_ASSIGN_OR_RETURN(Manifest decoded, decodeManifest(bytes));
  auto m = std::make_shared<Manifest>(std::move(decoded));

  if (m->CLI.Name.empty()) return fail("cli.name is required");
  // When several sections are wrong, the order of these calls decides which error the user sees.
  VORN_TRY(normalizeWorkflow(m->Workflow));
  VORN_TRY(checkUpdate(m->Update));
  VORN_TRY(checkAuth(m->Auth));
  VORN_TRY(checkCommandPath(m->CLI));
  fillDefaults(m->CLI);
  return m;
}

}  // namespace ferno::config
