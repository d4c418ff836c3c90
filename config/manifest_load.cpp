/*
 * Builds a checked Manifest from YAML text through yaml-cpp nodes. Each section is required to be
 * a mapping and its named keys are copied into the matching struct, with decodeManifest at the top
 * calling the section decoders. A node of the wrong kind raises an exception, which is caught once
 * in decodeManifest and returned as an error prefixed with "parse cli.yaml". Load then runs the
 * checks, which normalise the strings they test, and derives the remaining defaults only after
 * they pass.
 */
#include <exception>
#include <string>
#include <utility>

#include <yaml-cpp/yaml.h>

#include "config/manifest.h"
#include "support/text.h"
#include "config/yaml_decode.h"
#include "support/quote.h"

namespace ferno::config {
namespace {

using namespace yamldecode;

std::string trimmed(std::string_view s) { return std::string(trimSpace(s)); }
std::string trimmedLower(std::string_view s) { return toLower(trimSpace(s)); }

// No value is checked or defaulted here; checkCommandPath and fillDefaults do that once the whole
// document is decoded.
CLIInfo decodeCLI(const YAML::Node& n) {
  requireMapping(n, "CLIInfo");
  CLIInfo c;
  c.Name = readString(field(n, "name"));
  c.Short = readString(field(n, "short"));
  c.ConfigDir = readString(field(n, "config_dir"));
  c.ConfigDirEnv = readString(field(n, "config_dir_env"));
  c.HostEnv = readString(field(n, "host_env"));
  c.CommandPath = readString(field(n, "command_path"));
  return c;
}

// A missing block gives nullopt, which makes checkAuth skip the assert check.
std::optional<AuthValidate> decodeValidate(const YAML::Node& n) {
  if (absent(n)) return std::nullopt;
  requireMapping(n, "AuthValidate");
  AuthValidate v;
  v.Method = readString(field(n, "method"));
  v.Path = readString(field(n, "path"));
  // Display is a plain member, so its node goes to requireMapping without an absent test. Assert
  // is optional and is tested first, which keeps a missing assert block distinct from one with
  // empty fields.
  YAML::Node display = field(n, "display");
  requireMapping(display, "AuthValidateDisplay");
  v.Display.UsernameField = readString(field(display, "username_field"));
  v.Display.FallbackField = readString(field(display, "fallback_field"));
  YAML::Node assert = field(n, "assert");
  if (!absent(assert)) {
    requireMapping(assert, "AuthValidateAssert");
    v.Assert = AuthValidateAssert{readString(field(assert, "field")), readBool(field(assert, "non_empty"))};
  }
  return v;
}

std::optional<AuthLogin> decodeLogin(const YAML::Node& n) {
  if (absent(n)) return std::nullopt;
  requireMapping(n, "AuthLogin");
  // The initialisers are positional and all strings, so reordering the members of AuthLogin would
  // still compile but put paths in the wrong fields.
  return AuthLogin{readString(field(n, "type")), readString(field(n, "start_path")),
                   readString(field(n, "token_path")), readString(field(n, "refresh_path"))};
}

AuthInfo decodeAuth(const YAML::Node& n) {
  requireMapping(n, "AuthInfo");
  AuthInfo a;
  a.DefaultType = readString(field(n, "default_type"));
  a.APIKeyHeader = readString(field(n, "api_key_header"));
  a.Validate = decodeValidate(field(n, "validate"));
  a.Login = decodeLogin(field(n, "login"));
  return a;
}

UpdateInfo decodeUpdate(const YAML::Node& n) {
  requireMapping(n, "UpdateInfo");
  UpdateInfo u;
  YAML::Node gh = field(n, "github");
  if (!absent(gh)) {
    requireMapping(gh, "GitHubUpdate");
    // Values may still be blank at this point; checkUpdate trims them and rejects empty ones.
    u.GitHub = GitHubUpdate{readString(field(gh, "owner")), readString(field(gh, "repo")),
                            readString(field(gh, "asset"))};
  }
  return u;
}

WorkflowInput decodeInput(const YAML::Node& n) {
  requireMapping(n, "WorkflowInput");
  WorkflowInput in;
  in.Name = readString(field(n, "name"));
  in.Flag = readString(field(n, "flag"));
  in.Type = readString(field(n, "type"));
  in.Help = readString(field(n, "help"));
  in.Required = readBool(field(n, "required"));
  in.Default = readString(field(n, "default"));
  in.Enum = readStrings(field(n, "enum"));
  in.Format = readString(field(n, "format"));
  in.Deprecated = readBool(field(n, "deprecated"));
  return in;
}

WorkflowStep decodeStep(const YAML::Node& n) {
  requireMapping(n, "WorkflowStep");
  WorkflowStep s;
  s.ID = readString(field(n, "id"));
  s.Uses = readString(field(n, "uses"));
  // The three maps are read separately, so the same key may occur in more than one of them.
  s.Params = readStringMap(field(n, "params"));
  s.Set = readStringMap(field(n, "set"));
  s.SetStr = readStringMap(field(n, "set_str"));
  return s;
}

// Decodes a sequence item by item in document order, so workflow steps keep the order they were
// written in. A missing node yields an empty vector. The into text only names the expected type
// when the node is not a sequence. An exception from decode discards the items gathered so far.
template <class T, class Decode>
std::vector<T> decodeList(const YAML::Node& n, std::string_view into, Decode decode) {
  std::vector<T> out;
  if (absent(n)) return out;
  requireSequence(n, into);
  for (const auto& item : n) out.push_back(decode(item));
  return out;
}

WorkflowCommand decodeCommand(const YAML::Node& n) {
  requireMapping(n, "WorkflowCommand");
  WorkflowCommand c;
  c.Use = readString(field(n, "use"));
  c.Aliases = readStrings(field(n, "aliases"));
  c.Short = readString(field(n, "short"));
  c.Long = readString(field(n, "long"));
  c.Example = readString(field(n, "example"));
  c.Hidden = readBool(field(n, "hidden"));
  c.Deprecated = readBool(field(n, "deprecated"));
  c.Inputs = decodeList<WorkflowInput>(field(n, "inputs"), "[]WorkflowInput", decodeInput);
  c.Steps = decodeList<WorkflowStep>(field(n, "steps"), "[]WorkflowStep", decodeStep);
  YAML::Node out = field(n, "output");
  requireMapping(out, "WorkflowOutput");
  c.Output.From = readString(field(out, "from"));
  c.Output.ListPath = readString(field(out, "list_path"));
  c.Output.DefaultColumns = readStrings(field(out, "default_columns"));
  c.Output.ResponseMediaType = readString(field(out, "response_media_type"));
  return c;
}

WorkflowInfo decodeWorkflow(const YAML::Node& n) {
  requireMapping(n, "WorkflowInfo");
  WorkflowInfo w;
  // The version is read but not judged here; Load hands the whole section to normalizeWorkflow.
  w.Version = readInt64(field(n, "version"));
  w.Commands = decodeList<WorkflowCommand>(field(n, "commands"), "[]WorkflowCommand", decodeCommand);
  return w;
}

// Sections are decoded in a fixed order and the first exception ends the work, so a document with
// errors in both auth and workflow reports the auth one. No partly filled Manifest leaves this
// function.
Result<Manifest> decodeManifest(std::string_view bytes) {
  try {
    // YAML::Load takes a std::string, so the view is copied. Its syntax errors are exceptions too
    // and end in the same handler.
    YAML::Node root = YAML::Load(std::string(bytes));
    requireMapping(root, "Manifest");
    Manifest m;
    m.CLI = decodeCLI(field(root, "cli"));
    m.Auth = decodeAuth(field(root, "auth"));
    m.Update = decodeUpdate(field(root, "update"));
    YAML::Node skill = field(root, "skill");
    requireMapping(skill, "SkillInfo");
    m.Skill.Bundle = readBool(field(skill, "bundle"));
    m.Workflow = decodeWorkflow(field(root, "workflow"));
    return m;
  } catch (const std::exception& e) {
    return fail(wrap(Error(yamlErrorText(e)), "parse cli.yaml"));
  }
}

// The empty test has to come first, since front() on an empty view is undefined.
bool startsWithSlash(std::string_view s) { return !s.empty() && s.front() == '/'; }

Status checkUpdate(UpdateInfo& update) {
  // The github block may be left out, but once present it needs an owner, a repo and an asset that
  // are not blank.
  if (!update.GitHub) return {};
  auto& gh = *update.GitHub;
  gh.Owner = trimmed(gh.Owner);
  gh.Repo = trimmed(gh.Repo);
  gh.Asset = trimmed(gh.Asset);
  if (gh.Owner.empty() || gh.Repo.empty() || gh.Asset.empty())
    return fail("update.github.owner, update.github.repo, and update.github.asset are required");
  return {};
}

// Normalises each group of fields before testing it and returns at the first failure. Fields
// changed before a failure stay changed, which has no effect on callers because Load then returns
// no manifest.
Status checkAuth(AuthInfo& auth) {
  auth.DefaultType = trimmedLower(auth.DefaultType);
  auth.APIKeyHeader = trimmed(auth.APIKeyHeader);
  const auto& t = auth.DefaultType;
  if (!t.empty() && t != "bearer" && t != "apikey" && t != "basic" && t != "oauth")
    return fail("auth.default_type must be one of bearer, apikey, basic, or oauth");

  if (auth.Validate && auth.Validate->Assert) {
    auto& a = *auth.Validate->Assert;
    a.Field = trimmed(a.Field);
    // A field of blanks trims to empty, so with non_empty false the assert would have nothing to
    // test and is refused.
    if (a.Field.empty() && !a.NonEmpty) return fail("auth.validate.assert requires field or non_empty");
  }

  if (!auth.Login) {
    // Only oauth depends on a login block; with another default type, or none, the block may be
    // left out.
    if (t == "oauth") return fail("auth.default_type oauth requires an auth.login block");
    return {};
  }
  auto& login = *auth.Login;
  login.Type = trimmedLower(login.Type);
  login.StartPath = trimmed(login.StartPath);
  login.TokenPath = trimmed(login.TokenPath);
  login.RefreshPath = trimmed(login.RefreshPath);
  // Compared after trimming and lower-casing, so " OAuth_Device " is accepted and kept as
  // "oauth_device".
  if (login.Type != "oauth_device") return failf("auth.login.type must be {}", quote("oauth_device"));
  if (login.StartPath.empty() || login.TokenPath.empty())
    return fail("auth.login.start_path and auth.login.token_path are required");
  if (!startsWithSlash(login.StartPath) || !startsWithSlash(login.TokenPath))
    return fail("auth.login.start_path and auth.login.token_path must start with /");
  // Unlike the start and token paths, this one may be empty; when given, "/refresh" passes and
  // "refresh" does not.
  if (!login.RefreshPath.empty() && !startsWithSlash(login.RefreshPath))
    return fail("auth.login.refresh_path must start with /");
  return {};
}

Status checkCommandPath(CLIInfo& cli) {
  cli.CommandPath = trimmedLower(cli.CommandPath);
  // Filled in before the test below, so leaving the key out is valid, whereas an unknown word such
  // as "nested" is an error.
  if (cli.CommandPath.empty()) cli.CommandPath = "auto";
  const auto& p = cli.CommandPath;
  if (p != "auto" && p != "flat" && p != "namespaced")
    return failf("cli.command_path must be one of {}, {}, or {}", quote("auto"), quote("flat"),
                 quote("namespaced"));
  return {};
}

// Each default goes only into an empty field, and the fields are independent: setting config_dir
// does not change the names of the two environment variables, which come from Name.
void fillDefaults(CLIInfo& cli) {
  const std::string upper = toUpper(cli.Name);
  if (cli.ConfigDir.empty()) cli.ConfigDir = cli.Name;
  if (cli.ConfigDirEnv.empty()) cli.ConfigDirEnv = upper + "_CONFIG_DIR";
  if (cli.HostEnv.empty()) cli.HostEnv = upper + "_HOST";
}

}  // namespace

Result<std::shared_ptr<Manifest>> Load(std::string_view bytes) {
  auto decoded = decodeManifest(bytes);
  if (!decoded) return fail(decoded.error());
  // Moved into shared storage before the checks, so they edit the very object that is returned.
  auto m = std::make_shared<Manifest>(std::move(*decoded));

  // Tested before fillDefaults derives other values from the name; an empty one would give "_HOST"
  // as the host variable.
  if (m->CLI.Name.empty()) return fail("cli.name is required");
  VORN_TRY(normalizeWorkflow(m->Workflow));
  VORN_TRY(checkUpdate(m->Update));
  VORN_TRY(checkAuth(m->Auth));
  VORN_TRY(checkCommandPath(m->CLI));
  fillDefaults(m->CLI);
  return m;
}

}  // namespace ferno::config
