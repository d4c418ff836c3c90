#include "config/manifest.h"

#include <exception>
#include <string>
#include <utility>

#include "config/workflow.h"
#include "config/yaml_decode.h"
#include "support/text.h"
#include "support/quote.h"

namespace ferno::config {
namespace {

using namespace yamldecode;

std::string trimmed(std::string_view s) { return std::string(trimSpace(s)); }
std::string trimmedLower(std::string_view s) { return toLower(trimSpace(s)); }

CLIInfo decodeCLI(const YamlNode& n) {
  CLIInfo c;
  readFields(n, "CLIInfo", c,
             {{"name", &CLIInfo::Name}, {"short", &CLIInfo::Short}, {"config_dir", &CLIInfo::ConfigDir},
              {"config_dir_env", &CLIInfo::ConfigDirEnv}, {"host_env", &CLIInfo::HostEnv},
              {"command_path", &CLIInfo::CommandPath}});
  return c;
}

std::optional<AuthValidate> decodeValidate(const YamlNode& n) {
  if (absent(n)) return std::nullopt;
  AuthValidate v;
  readFields(n, "AuthValidate", v, {{"method", &AuthValidate::Method}, {"path", &AuthValidate::Path}});
  readFields(field(n, "display"), "AuthValidateDisplay", v.Display,
             {{"username_field", &AuthValidateDisplay::UsernameField},
              {"fallback_field", &AuthValidateDisplay::FallbackField}});
  if (const YamlNode& assert = field(n, "assert"); !absent(assert)) {
    readFields(assert, "AuthValidateAssert", v.Assert.emplace(),
               {{"field", &AuthValidateAssert::Field}, {"non_empty", &AuthValidateAssert::NonEmpty}});
  }
  return v;
}

std::optional<AuthLogin> decodeLogin(const YamlNode& n) {
  if (absent(n)) return std::nullopt;
  AuthLogin login;
  readFields(n, "AuthLogin", login,
             {{"type", &AuthLogin::Type}, {"start_path", &AuthLogin::StartPath},
              {"token_path", &AuthLogin::TokenPath}, {"refresh_path", &AuthLogin::RefreshPath}});
  return login;
}

AuthInfo decodeAuth(const YamlNode& n) {
  AuthInfo a;
  readFields(n, "AuthInfo", a, {{"default_type", &AuthInfo::DefaultType}, {"api_key_header", &AuthInfo::APIKeyHeader}});
  a.Validate = decodeValidate(field(n, "validate"));
  a.Login = decodeLogin(field(n, "login"));
  return a;
}

UpdateInfo decodeUpdate(const YamlNode& n) {
  requireMapping(n, "UpdateInfo");
  UpdateInfo u;
  if (const YamlNode& gh = field(n, "github"); !absent(gh)) {
    readFields(gh, "GitHubUpdate", u.GitHub.emplace(),
               {{"owner", &GitHubUpdate::Owner}, {"repo", &GitHubUpdate::Repo}, {"asset", &GitHubUpdate::Asset}});
  }
  return u;
}

WorkflowInput decodeInput(const YamlNode& n) {
  WorkflowInput in;
  readFields(n, "WorkflowInput", in,
             {{"name", &WorkflowInput::Name}, {"flag", &WorkflowInput::Flag}, {"type", &WorkflowInput::Type},
              {"help", &WorkflowInput::Help}, {"required", &WorkflowInput::Required},
              {"default", &WorkflowInput::Default}, {"enum", &WorkflowInput::Enum},
              {"format", &WorkflowInput::Format}, {"deprecated", &WorkflowInput::Deprecated}});
  return in;
}

WorkflowStep decodeStep(const YamlNode& n) {
  WorkflowStep s;
  readFields(n, "WorkflowStep", s,
             {{"id", &WorkflowStep::ID}, {"uses", &WorkflowStep::Uses}, {"params", &WorkflowStep::Params},
              {"set", &WorkflowStep::Set}, {"set_str", &WorkflowStep::SetStr}});
  return s;
}

template <class T, class Decode>
std::vector<T> decodeList(const YamlNode& n, std::string_view into, Decode decode) {
  std::vector<T> out;
  if (absent(n)) return out;
  requireSequence(n, into);
  for (const YamlNode* item : n.items) out.push_back(decode(*item));
  return out;
}

WorkflowCommand decodeCommand(const YamlNode& n) {
  WorkflowCommand c;
  readFields(n, "WorkflowCommand", c,
             {{"use", &WorkflowCommand::Use}, {"aliases", &WorkflowCommand::Aliases},
              {"short", &WorkflowCommand::Short}, {"long", &WorkflowCommand::Long},
              {"example", &WorkflowCommand::Example}, {"hidden", &WorkflowCommand::Hidden},
              {"deprecated", &WorkflowCommand::Deprecated}});
  c.Inputs = decodeList<WorkflowInput>(field(n, "inputs"), "[]WorkflowInput", decodeInput);
  c.Steps = decodeList<WorkflowStep>(field(n, "steps"), "[]WorkflowStep", decodeStep);
  readFields(field(n, "output"), "WorkflowOutput", c.Output,
             {{"from", &WorkflowOutput::From}, {"list_path", &WorkflowOutput::ListPath},
              {"default_columns", &WorkflowOutput::DefaultColumns},
              {"response_media_type", &WorkflowOutput::ResponseMediaType}});
  return c;
}

WorkflowInfo decodeWorkflow(const YamlNode& n) {
  WorkflowInfo w;
  readFields(n, "WorkflowInfo", w, {{"version", &WorkflowInfo::Version}});
  w.Commands = decodeList<WorkflowCommand>(field(n, "commands"), "[]WorkflowCommand", decodeCommand);
  return w;
}

Result<Manifest> decodeManifest(std::string_view bytes) {
  auto doc = YamlDocument::parse(bytes);
  if (!doc) return fail(wrap(doc.error(), "parse cli.yaml"));
  try {
    const YamlNode& root = doc->root();
    requireMapping(root, "Manifest");
    Manifest m;
    m.CLI = decodeCLI(field(root, "cli"));
    m.Auth = decodeAuth(field(root, "auth"));
    m.Update = decodeUpdate(field(root, "update"));
    readFields(field(root, "skill"), "SkillInfo", m.Skill, {{"bundle", &SkillInfo::Bundle}});
    m.Workflow = decodeWorkflow(field(root, "workflow"));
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

Status checkAuth(AuthInfo& auth) {
  auth.DefaultType = trimmedLower(auth.DefaultType);
  auth.APIKeyHeader = trimmed(auth.APIKeyHeader);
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
  VORN_TRY(normalizeWorkflow(m->Workflow));
  VORN_TRY(checkUpdate(m->Update));
  VORN_TRY(checkAuth(m->Auth));
  VORN_TRY(checkCommandPath(m->CLI));
  fillDefaults(m->CLI);
  return m;
}

}  // namespace ferno::config
