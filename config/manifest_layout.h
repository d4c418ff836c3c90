#pragma once
// The layout of the manifest, walked in reading order by the YAML reader and by the build-time
// writer of its C++ source: each record's plain fields and the records inside it. One layout, so a
// field the reader fills cannot be left out of the compiled-in manifest.
//
// A walker has these, each given the key in cli.yaml and the member's name in C++:
//   field(key, member, value)
//   record(key, member, into, block, value, walk)      a mapping (a missing one reads as empty)
//   optional(key, member, into, block, value, walk)    a mapping that may be absent
//   list(key, member, listInto, into, block, values, walk)  a sequence of mappings
// `into` names the record's type in errors; `block` names the record in the C++ source, or is
// nullptr for a record written in place.
#include "config/manifest.h"

namespace ferno::config {

// Walks `m`, a Manifest or a const Manifest.
template <class Walker, class M>
void walkManifest(Walker& w, M& m) {
  w.record("cli", "CLI", "CLIInfo", "cli", m.CLI, [&](auto& c) {
    w.field("name", "Name", c.Name);
    w.field("short", "Short", c.Short);
    w.field("config_dir", "ConfigDir", c.ConfigDir);
    w.field("config_dir_env", "ConfigDirEnv", c.ConfigDirEnv);
    w.field("host_env", "HostEnv", c.HostEnv);
    w.field("command_path", "CommandPath", c.CommandPath);
  });
  w.record("auth", "Auth", "AuthInfo", "auth", m.Auth, [&](auto& a) {
    w.field("default_type", "DefaultType", a.DefaultType);
    w.field("api_key_header", "APIKeyHeader", a.APIKeyHeader);
    w.optional("validate", "Validate", "AuthValidate", "validate", a.Validate, [&](auto& v) {
      w.field("method", "Method", v.Method);
      w.field("path", "Path", v.Path);
      w.record("display", "Display", "AuthValidateDisplay", nullptr, v.Display, [&](auto& d) {
        w.field("username_field", "UsernameField", d.UsernameField);
        w.field("fallback_field", "FallbackField", d.FallbackField);
      });
      w.optional("assert", "Assert", "AuthValidateAssert", "assert_", v.Assert, [&](auto& s) {
        w.field("field", "Field", s.Field);
        w.field("non_empty", "NonEmpty", s.NonEmpty);
      });
    });
    w.optional("login", "Login", "AuthLogin", "login", a.Login, [&](auto& l) {
      w.field("type", "Type", l.Type);
      w.field("start_path", "StartPath", l.StartPath);
      w.field("token_path", "TokenPath", l.TokenPath);
      w.field("refresh_path", "RefreshPath", l.RefreshPath);
    });
  });
  w.record("update", "Update", "UpdateInfo", nullptr, m.Update, [&](auto& u) {
    w.optional("github", "GitHub", "GitHubUpdate", "github", u.GitHub, [&](auto& g) {
      w.field("owner", "Owner", g.Owner);
      w.field("repo", "Repo", g.Repo);
      w.field("asset", "Asset", g.Asset);
    });
  });
  w.record("skill", "Skill", "SkillInfo", nullptr, m.Skill, [&](auto& s) { w.field("bundle", "Bundle", s.Bundle); });
  w.record("workflow", "Workflow", "WorkflowInfo", nullptr, m.Workflow, [&](auto& f) {
    w.field("version", "Version", f.Version);
    w.list("commands", "Commands", "[]WorkflowCommand", "WorkflowCommand", "command", f.Commands, [&](auto& c) {
      w.field("use", "Use", c.Use);
      w.field("aliases", "Aliases", c.Aliases);
      w.field("short", "Short", c.Short);
      w.field("long", "Long", c.Long);
      w.field("example", "Example", c.Example);
      w.field("hidden", "Hidden", c.Hidden);
      w.field("deprecated", "Deprecated", c.Deprecated);
      w.list("inputs", "Inputs", "[]WorkflowInput", "WorkflowInput", "input", c.Inputs, [&](auto& in) {
        w.field("name", "Name", in.Name);
        w.field("flag", "Flag", in.Flag);
        w.field("type", "Type", in.Type);
        w.field("help", "Help", in.Help);
        w.field("required", "Required", in.Required);
        w.field("default", "Default", in.Default);
        w.field("enum", "Enum", in.Enum);
        w.field("format", "Format", in.Format);
        w.field("deprecated", "Deprecated", in.Deprecated);
      });
      w.list("steps", "Steps", "[]WorkflowStep", "WorkflowStep", "step", c.Steps, [&](auto& s) {
        w.field("id", "ID", s.ID);
        w.field("uses", "Uses", s.Uses);
        w.field("params", "Params", s.Params);
        w.field("set", "Set", s.Set);
        w.field("set_str", "SetStr", s.SetStr);
      });
      w.record("output", "Output", "WorkflowOutput", nullptr, c.Output, [&](auto& o) {
        w.field("from", "From", o.From);
        w.field("list_path", "ListPath", o.ListPath);
        w.field("default_columns", "DefaultColumns", o.DefaultColumns);
        w.field("response_media_type", "ResponseMediaType", o.ResponseMediaType);
      });
    });
  });
}

}  // namespace ferno::config
