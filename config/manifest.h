#pragma once
// The CLI manifest: which program this is, where its configuration lives, how it authenticates,
// and the optional update, skill and workflow sections. Produced only by Load.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/error.h"

namespace ferno::config {

struct CLIInfo {
  std::string Name{};
  std::string Short{};
  std::string ConfigDir{};     // default: Name
  std::string ConfigDirEnv{};  // default: upper-cased Name + "_CONFIG_DIR"
  std::string HostEnv{};       // default: upper-cased Name + "_HOST"
  std::string CommandPath{};   // "auto" (default), "flat" or "namespaced"

  bool operator==(const CLIInfo&) const = default;
};

struct AuthValidateDisplay {
  std::string UsernameField{};
  std::string FallbackField{};

  bool operator==(const AuthValidateDisplay&) const = default;
};

struct AuthValidateAssert {
  std::string Field{};
  bool NonEmpty = false;

  bool operator==(const AuthValidateAssert&) const = default;
};

struct AuthValidate {
  std::string Method{};
  std::string Path{};
  AuthValidateDisplay Display{};
  std::optional<AuthValidateAssert> Assert{};

  bool operator==(const AuthValidate&) const = default;
};

struct AuthLogin {
  std::string Type{};  // always "oauth_device" after Load
  std::string StartPath{};
  std::string TokenPath{};
  std::string RefreshPath{};  // optional

  bool operator==(const AuthLogin&) const = default;
};

struct AuthInfo {
  std::string DefaultType{};  // "", "bearer", "apikey", "basic" or "oauth"
  std::string APIKeyHeader{};
  std::optional<AuthValidate> Validate{};
  std::optional<AuthLogin> Login{};

  bool operator==(const AuthInfo&) const = default;
};

struct GitHubUpdate {
  std::string Owner{};
  std::string Repo{};
  std::string Asset{};

  bool operator==(const GitHubUpdate&) const = default;
};

struct UpdateInfo {
  std::optional<GitHubUpdate> GitHub{};

  bool operator==(const UpdateInfo&) const = default;
};

struct SkillInfo {
  bool Bundle = false;

  bool operator==(const SkillInfo&) const = default;
};

struct WorkflowInput {
  std::string Name{};
  std::string Flag{};
  std::string Type{};
  std::string Help{};
  bool Required = false;
  std::string Default{};
  std::vector<std::string> Enum{};
  std::string Format{};
  bool Deprecated = false;

  bool operator==(const WorkflowInput&) const = default;
};

struct WorkflowStep {
  std::string ID{};
  std::string Uses{};
  std::map<std::string, std::string> Params{};
  std::map<std::string, std::string> Set{};
  std::map<std::string, std::string> SetStr{};

  bool operator==(const WorkflowStep&) const = default;
};

struct WorkflowOutput {
  std::string From{};
  std::string ListPath{};
  std::vector<std::string> DefaultColumns{};
  std::string ResponseMediaType{};

  bool operator==(const WorkflowOutput&) const = default;
};

struct WorkflowCommand {
  std::string Use{};
  std::vector<std::string> Aliases{};
  std::string Short{};
  std::string Long{};
  std::string Example{};
  bool Hidden = false;
  bool Deprecated = false;
  std::vector<WorkflowInput> Inputs{};
  std::vector<WorkflowStep> Steps{};
  WorkflowOutput Output{};

  bool operator==(const WorkflowCommand&) const = default;
};

struct WorkflowInfo {
  std::int64_t Version = 0;
  std::vector<WorkflowCommand> Commands{};

  bool operator==(const WorkflowInfo&) const = default;
};

struct Manifest {
  CLIInfo CLI{};
  AuthInfo Auth{};
  UpdateInfo Update{};
  SkillInfo Skill{};
  WorkflowInfo Workflow{};

  bool operator==(const Manifest&) const = default;
};

// Parses, checks, normalises and fills the defaults of a manifest document. The first failing
// check is returned and no manifest is produced. The result is shared so that Bind can hold it.
Result<std::shared_ptr<Manifest>> Load(std::string_view bytes);

}  // namespace ferno::config
