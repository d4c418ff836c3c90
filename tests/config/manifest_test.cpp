/*
 * Checks how Load turns the YAML text of a manifest into a filled-in Manifest or into one error
 * message. Text that does not parse, or has the wrong shape, fails with a common prefix; a
 * document that parses is then trimmed, checked in a fixed order and completed with defaults
 * derived from its name. The tables of failures and defaults feed one short document per case and
 * compare exact results, so changing a message, the order of checks or a default means changing
 * the matching row.
 */
#include <gtest/gtest.h>

#include <string>

#include "config/embedded_manifest.h"
#include "config/manifest.h"

namespace ferno::config {
namespace {

TEST(ManifestLoad, EmbeddedManifestReadsWithItsDefaults) {
  auto m = Load(kEmbeddedManifest);
  ASSERT_TRUE(m) << m.error().text();
  // The first star unwraps the result and the second the pointer inside it. The reference is valid
  // only as long as m keeps the manifest alive.
  const Manifest& got = **m;
  EXPECT_EQ(got.CLI.Name, "vorn");
  EXPECT_EQ(got.CLI.Short, "Command-line tool for the Vorn Gateway management API");
  EXPECT_EQ(got.CLI.ConfigDir, "vorn");
  EXPECT_EQ(got.CLI.ConfigDirEnv, "VORN_CONFIG_DIR");
  EXPECT_EQ(got.CLI.HostEnv, "VORN_HOST");
  EXPECT_EQ(got.CLI.CommandPath, "auto");
  EXPECT_EQ(got.Auth.DefaultType, "");
  EXPECT_EQ(got.Auth.APIKeyHeader, "");
  // Has to be an ASSERT, because the lines below dereference Validate.
  ASSERT_TRUE(got.Auth.Validate.has_value());
  EXPECT_EQ(got.Auth.Validate->Method, "GET");
  EXPECT_EQ(got.Auth.Validate->Path, "/hello");
  EXPECT_EQ(got.Auth.Validate->Display.UsernameField, "version");
  EXPECT_EQ(got.Auth.Validate->Display.FallbackField, "status");
  EXPECT_FALSE(got.Auth.Validate->Assert.has_value());
  EXPECT_FALSE(got.Auth.Login.has_value());
  EXPECT_FALSE(got.Update.GitHub.has_value());
  EXPECT_TRUE(got.Skill.Bundle);
  EXPECT_EQ(got.Workflow.Version, 0);
  EXPECT_TRUE(got.Workflow.Commands.empty());
}

// The message is compared whole, so each row also pins the wording that users see.
struct FailureCase {
  const char* name;
  const char* yaml;
  const char* message;
};

class ManifestLoadFails : public testing::TestWithParam<FailureCase> {};

TEST_P(ManifestLoadFails, WithItsMessage) {
  auto m = Load(GetParam().yaml);
  ASSERT_FALSE(m) << "loaded unexpectedly";
  EXPECT_EQ(m.error().text(), GetParam().message);
}

// A valid login block, indented by two spaces so that it can be appended to text that ends inside
// the auth mapping.
constexpr const char* kLoginOK = "  login: {type: oauth_device, start_path: /device, token_path: /token}\n";

// Blank text counts as missing, so an asset of two spaces is refused like an absent one, and an
// empty github block still counts as present. The default type is trimmed and lower-cased before
// it is checked: "  OAuth " passes as oauth and fails only for want of a login block. An empty
// document is reported as a missing name, not as a parse error. The last three rows mix faults
// from two blocks to show which one is reported.
INSTANTIATE_TEST_SUITE_P(
    Checks, ManifestLoadFails,
    testing::Values(
        FailureCase{"NoName", "cli:\n  short: x\n", "cli.name is required"},
        FailureCase{"EmptyDocument", "", "cli.name is required"},
        FailureCase{"EmptyName", "cli:\n  name: \"\"\n", "cli.name is required"},
        FailureCase{"UpdateMissingAsset", "cli: {name: v}\nupdate:\n  github: {owner: o, repo: r, asset: '  '}\n",
                    "update.github.owner, update.github.repo, and update.github.asset are required"},
        FailureCase{"UpdateEmptyBlock", "cli: {name: v}\nupdate:\n  github: {}\n",
                    "update.github.owner, update.github.repo, and update.github.asset are required"},
        FailureCase{"UnknownDefaultType", "cli: {name: v}\nauth: {default_type: token}\n",
                    "auth.default_type must be one of bearer, apikey, basic, or oauth"},
        FailureCase{"AssertWithoutFieldOrNonEmpty",
                    "cli: {name: v}\nauth:\n  validate:\n    path: /me\n    assert: {field: '  '}\n",
                    "auth.validate.assert requires field or non_empty"},
        FailureCase{"OAuthWithoutLogin", "cli: {name: v}\nauth: {default_type: '  OAuth '}\n",
                    "auth.default_type oauth requires an auth.login block"},
        FailureCase{"LoginWrongType", "cli: {name: v}\nauth:\n  login: {type: oauth2, start_path: /d, token_path: /t}\n",
                    "auth.login.type must be \"oauth_device\""},
        FailureCase{"LoginMissingTokenPath", "cli: {name: v}\nauth:\n  login: {type: oauth_device, start_path: /d}\n",
                    "auth.login.start_path and auth.login.token_path are required"},
        FailureCase{"LoginStartPathWithoutSlash",
                    "cli: {name: v}\nauth:\n  login: {type: oauth_device, start_path: device, token_path: /token}\n",
                    "auth.login.start_path and auth.login.token_path must start with /"},
        FailureCase{"LoginRefreshPathWithoutSlash",
                    "cli: {name: v}\nauth:\n  login: {type: oauth_device, start_path: /d, token_path: /t, "
                    "refresh_path: refresh}\n",
                    "auth.login.refresh_path must start with /"},
        FailureCase{"CommandPathUnknown", "cli: {name: v, command_path: tree}\n",
                    "cli.command_path must be one of \"auto\", \"flat\", or \"namespaced\""},
        FailureCase{"WorkflowVersionTwo",
                    "cli: {name: v}\nworkflow:\n  version: 2\n  commands:\n    - use: a\n      steps: [{id: s, uses: x}]\n",
                    "workflow.version must be 1"},
        // The checks run in a fixed order: the workflow before update, update before auth.
        FailureCase{"WorkflowBeforeUpdate",
                    "cli: {name: v}\nupdate: {github: {}}\nworkflow: {version: 2, commands: [{use: a}]}\n",
                    "workflow.version must be 1"},
        FailureCase{"UpdateBeforeAuth", "cli: {name: v}\nupdate: {github: {}}\nauth: {default_type: x}\n",
                    "update.github.owner, update.github.repo, and update.github.asset are required"},
        FailureCase{"AuthBeforeCommandPath", "cli: {name: v, command_path: tree}\nauth: {default_type: x}\n",
                    "auth.default_type must be one of bearer, apikey, basic, or oauth"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ManifestLoad, LoginBlockIsNormalised) {
  // The login block is appended because default_type oauth is refused without one.
  auto m = Load(std::string("cli: {name: v}\nauth:\n  default_type: \" OAuth \"\n") + kLoginOK);
  ASSERT_TRUE(m) << m.error().text();
  EXPECT_EQ((*m)->Auth.DefaultType, "oauth");

  // The paths carry spaces on purpose: " /device" begins with a space, so it would fail the check
  // for a leading slash if trimming came after that check.
  m = Load(
      "cli: {name: v}\nauth:\n  default_type: oauth\n  api_key_header: '  X-Key '\n"
      "  login: {type: ' OAUTH_DEVICE ', start_path: ' /device', token_path: '/token ', refresh_path: ' /refresh '}\n");
  ASSERT_TRUE(m) << m.error().text();
  // Refers into the manifest held by m, so m must not be assigned again while login is in use.
  const auto& login = *(*m)->Auth.Login;
  EXPECT_EQ(login.Type, "oauth_device");
  EXPECT_EQ(login.StartPath, "/device");
  EXPECT_EQ(login.TokenPath, "/token");
  EXPECT_EQ(login.RefreshPath, "/refresh");
  EXPECT_EQ((*m)->Auth.APIKeyHeader, "X-Key");
}

TEST(ManifestLoad, OtherFieldsAreTrimmedWhereTheSchemaSaysSo) {
  auto m = Load(
      "cli: {name: ' v ', command_path: ' FLAT '}\n"
      "auth:\n  validate:\n    assert: {field: '  id  '}\n"
      "update:\n  github: {owner: ' o ', repo: ' r ', asset: ' a '}\n");
  ASSERT_TRUE(m) << m.error().text();
  EXPECT_EQ((*m)->CLI.Name, " v ");  // the name is never trimmed
  // Trimmed and lower-cased, as the login type is; the lists of allowed values are in lower case.
  EXPECT_EQ((*m)->CLI.CommandPath, "flat");
  EXPECT_EQ((*m)->Auth.Validate->Assert->Field, "id");
  // A field alone satisfies the assert block, and non_empty then stays false.
  EXPECT_FALSE((*m)->Auth.Validate->Assert->NonEmpty);
  EXPECT_EQ((*m)->Update.GitHub->Owner, "o");
  EXPECT_EQ((*m)->Update.GitHub->Repo, "r");
  EXPECT_EQ((*m)->Update.GitHub->Asset, "a");
}

// The other half of the rule that an assert block needs field or non_empty: the flag is enough
// without a field.
TEST(ManifestLoad, AssertWithNonEmptyOnlyLoads) {
  auto m = Load("cli: {name: v}\nauth:\n  validate:\n    assert: {non_empty: true}\n");
  ASSERT_TRUE(m) << m.error().text();
  EXPECT_TRUE((*m)->Auth.Validate->Assert->NonEmpty);
}

// The four columns after the document are the values after loading, whether they were written in
// it or derived.
struct DefaultsCase {
  const char* name;
  const char* yaml;
  const char* configDir;
  const char* configDirEnv;
  const char* hostEnv;
  const char* commandPath;
};

class ManifestDefaults : public testing::TestWithParam<DefaultsCase> {};

TEST_P(ManifestDefaults, AreFilledFromTheName) {
  const auto& c = GetParam();
  auto m = Load(c.yaml);
  ASSERT_TRUE(m) << m.error().text();
  EXPECT_EQ((*m)->CLI.ConfigDir, c.configDir);
  EXPECT_EQ((*m)->CLI.ConfigDirEnv, c.configDirEnv);
  EXPECT_EQ((*m)->CLI.HostEnv, c.hostEnv);
  EXPECT_EQ((*m)->CLI.CommandPath, c.commandPath);
}

// The variable names are the upper-cased name plus _CONFIG_DIR or _HOST. The hyphen in my-cli is
// kept, giving MY-CLI_HOST, and façade needs Unicode rules, since ASCII ones would leave the ç
// small. Each default is filled in by itself: setting host_env leaves VORN_CONFIG_DIR derived, and
// setting config_dir to .vorn2 does not alter VORN_HOST, which follows the name. A command path of
// spaces counts as unset and becomes auto.
INSTANTIATE_TEST_SUITE_P(
    Defaults, ManifestDefaults,
    testing::Values(
        DefaultsCase{"OnlyLettersChangeCase", "cli: {name: my-cli}\n", "my-cli", "MY-CLI_CONFIG_DIR", "MY-CLI_HOST", "auto"},
        DefaultsCase{"UnicodeUpperCase", "cli: {name: façade}\n", "façade", "FAÇADE_CONFIG_DIR", "FAÇADE_HOST",
                     "auto"},
        DefaultsCase{"ExplicitHostEnvStays", "cli: {name: vorn, host_env: TARGET}\n", "vorn", "VORN_CONFIG_DIR",
                     "TARGET", "auto"},
        DefaultsCase{"ExplicitDirs", "cli: {name: vorn, config_dir: .vorn2, config_dir_env: VCFG}\n", ".vorn2",
                     "VCFG", "VORN_HOST", "auto"},
        DefaultsCase{"FlatUpperCase", "cli: {name: vorn, command_path: FLAT}\n", "vorn", "VORN_CONFIG_DIR",
                     "VORN_HOST", "flat"},
        DefaultsCase{"Namespaced", "cli: {name: vorn, command_path: namespaced}\n", "vorn", "VORN_CONFIG_DIR",
                     "VORN_HOST", "namespaced"},
        DefaultsCase{"BlankCommandPathIsAuto", "cli: {name: vorn, command_path: '   '}\n", "vorn",
                     "VORN_CONFIG_DIR", "VORN_HOST", "auto"}),
    [](const auto& info) { return std::string(info.param.name); });

// The extra keys sit inside cli, at the top level and inside auth, with a scalar, a list and a
// mapping as values, so neither their place nor their shape may cause an error.
TEST(ManifestLoad, UnknownKeysAreIgnored) {
  auto m = Load("cli:\n  name: v\n  colour: blue\nextra: [1, 2]\nauth:\n  unknown: {a: b}\n");
  ASSERT_TRUE(m) << m.error().text();
  EXPECT_EQ((*m)->CLI.Name, "v");
}

// A key without a value and a ~ are both null in YAML, and a null block counts as absent. This
// differs from github: {}, which is present and fails because its fields are required.
TEST(ManifestLoad, NullBlocksAreAbsent) {
  auto m = Load("cli: {name: v}\nauth:\n  validate:\n  login: ~\nupdate:\n  github:\n");
  ASSERT_TRUE(m) << m.error().text();
  EXPECT_FALSE((*m)->Auth.Validate.has_value());
  EXPECT_FALSE((*m)->Auth.Login.has_value());
  EXPECT_FALSE((*m)->Update.GitHub.has_value());
}

class ManifestParseErrors : public testing::TestWithParam<const char*> {};

// Faults of syntax and faults of type share the same prefix, so a caller sees one kind of error
// for a document that cannot be read.
TEST_P(ManifestParseErrors, ArePrefixed) {
  auto m = Load(GetParam());
  ASSERT_FALSE(m);
  EXPECT_TRUE(m.error().text().starts_with("parse cli.yaml: ")) << m.error().text();
  // The prefix alone would tell the user nothing, so some detail must follow it.
  EXPECT_GT(m.error().text().size(), std::string("parse cli.yaml: ").size());
}

// Where the fault is a wrong flag or number, the document still has a valid name, so the
// missing-name check cannot be what fails.
INSTANTIATE_TEST_SUITE_P(Documents, ManifestParseErrors,
                         testing::Values("cli: {name: vorn\n",            // unterminated flow mapping
                                         "cli:\n  name: [a, b]\n",        // a list where a string goes
                                         "cli: {name: v}\nskill: {bundle: maybe}\n",  // not a bool
                                         "cli: {name: v}\nworkflow: {version: x}\n",  // not an integer
                                         "- just\n- a list\n",            // top level not a mapping
                                         "cli: text\n"));                  // block not a mapping

}  // namespace
}  // namespace ferno::config
