/*
 * Builds small workflow descriptions in memory or from YAML, passes them to normalizeWorkflow or
 * Load, and checks the values that come back or the exact error text. The builder functions supply
 * a valid command with a valid step, so a test states only the field it is about.
 * normalizeWorkflow edits its argument in place and returns a result that is false on failure,
 * which is why tests look at the same WorkflowInfo after the call. The failure table feeds one
 * parameterized test, and the last tests show that Load applies the same rules to a manifest.
 */
#include <gtest/gtest.h>

#include <string>

#include "config/workflow.h"

namespace ferno::config {
namespace {

// The default for uses is a valid value, because a blank one is itself an error. Tests about step
// ids can then leave it out.
WorkflowStep step(std::string id, std::string uses = "keys get-key") {
  WorkflowStep s;
  s.ID = std::move(id);
  s.Uses = std::move(uses);
  return s;
}

// An empty flag or type is a request for the default: normalizing derives the flag from the name
// and sets the type to "string".
WorkflowInput input(std::string name, std::string flag = "", std::string type = "") {
  WorkflowInput in;
  in.Name = std::move(name);
  in.Flag = std::move(flag);
  in.Type = std::move(type);
  return in;
}

// The default list holds one step because a command without steps is rejected. Pass {} for steps
// to get that rejection on purpose.
WorkflowCommand command(std::string use, std::vector<WorkflowInput> inputs = {},
                        std::vector<WorkflowStep> steps = {step("one")}) {
  WorkflowCommand c;
  c.Use = std::move(use);
  c.Inputs = std::move(inputs);
  c.Steps = std::move(steps);
  return c;
}

// Each underscore or dot turns into one hyphen and neighbours are not merged, so "_." gives "--".
// Hyphens already there stay.
TEST(WorkflowInputFlag, ReplacesUnderscoresAndDots) {
  EXPECT_EQ(workflowInputFlag("api_key.id"), "api-key-id");
  EXPECT_EQ(workflowInputFlag("plain"), "plain");
  EXPECT_EQ(workflowInputFlag("a-b"), "a-b");
  EXPECT_EQ(workflowInputFlag("_."), "--");
}

TEST(NormalizeWorkflow, NoCommandsResetsTheVersion) {
  WorkflowInfo w;
  // Version 3 would be refused if there were a command. With none, the version is not checked but
  // set back to 0.
  w.Version = 3;
  ASSERT_TRUE(normalizeWorkflow(w));
  EXPECT_EQ(w.Version, 0);
}

TEST(NormalizeWorkflow, FillsDefaultsAndTrims) {
  WorkflowInfo w;
  // The spaces show the order of work: the name is trimmed before the flag is derived from it, so
  // " api_key.id " gives "api-key-id". The second input has its own flag, which is trimmed but not
  // replaced by "count".
  w.Commands.push_back(command("  sync  ", {input(" api_key.id "), input("count", " n ", " int64 ")},
                               {step(" fetch ", " keys list-keys ")}));
  auto s = normalizeWorkflow(w);
  ASSERT_TRUE(s) << s.error().text();
  EXPECT_EQ(w.Version, 1);
  const auto& c = w.Commands[0];
  EXPECT_EQ(c.Use, "sync");
  EXPECT_EQ(c.Inputs[0].Name, "api_key.id");
  EXPECT_EQ(c.Inputs[0].Flag, "api-key-id");
  EXPECT_EQ(c.Inputs[0].Type, "string");
  EXPECT_EQ(c.Inputs[1].Flag, "n");
  EXPECT_EQ(c.Inputs[1].Type, "int64");
  EXPECT_EQ(c.Steps[0].ID, "fetch");
  EXPECT_EQ(c.Steps[0].Uses, "keys list-keys");
}

TEST(NormalizeWorkflow, AcceptsEveryInputType) {
  for (const char* t : {"string", "bool", "int64", "float64", "[]string", "[]bool", "[]int64", "[]float64"}) {
    WorkflowInfo w;
    w.Version = 1;
    w.Commands.push_back(command("c", {input("x", "", t)}));
    EXPECT_TRUE(normalizeWorkflow(w)) << t;
  }
}

// One row of the failure table. The name becomes part of the test's name, so GoogleTest needs it
// to be unique and made of letters, digits and underscores.
struct WorkflowFailure {
  const char* name;
  WorkflowInfo info;
  const char* message;
};

// Version 0 is accepted and becomes 1, so a row that leaves it out fails because of its commands
// and not its version.
WorkflowInfo infoOf(std::vector<WorkflowCommand> commands, std::int64_t version = 0) {
  WorkflowInfo w;
  w.Version = version;
  w.Commands = std::move(commands);
  return w;
}

class NormalizeWorkflowFails : public testing::TestWithParam<WorkflowFailure> {};

TEST_P(NormalizeWorkflowFails, WithItsMessage) {
  // A copy is needed because GetParam() returns a const reference and normalizeWorkflow changes
  // what it is given.
  WorkflowInfo w = GetParam().info;
  auto s = normalizeWorkflow(w);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().text(), GetParam().message);
}

// Each row breaks one rule and keeps the rest valid. DuplicateInputName gives the second "x" the
// flag "y", so that only the names clash, while FlagsCollide uses two different names, "a_b" and
// "a.b", that both give "a-b". Positions in messages count from 0, and names are compared after
// trimming, so "a" and " a" are duplicates.
INSTANTIATE_TEST_SUITE_P(
    Checks, NormalizeWorkflowFails,
    testing::Values(
        WorkflowFailure{"VersionTwo", infoOf({command("a")}, 2), "workflow.version must be 1"},
        WorkflowFailure{"EmptyUse", infoOf({command("a"), command("   ")}),
                        "workflow.commands[1].use must be a single command name"},
        WorkflowFailure{"TwoWordUse", infoOf({command("a b")}),
                        "workflow.commands[0].use must be a single command name"},
        WorkflowFailure{"DuplicateUse", infoOf({command("a"), command(" a")}),
                        "workflow command \"a\" is declared more than once"},
        WorkflowFailure{"InputWithoutName", infoOf({command("a", {input("x"), input("  ")})}),
                        "workflow command \"a\" input 1 name is required"},
        WorkflowFailure{"UnsupportedType", infoOf({command("a", {input("x", "", "int")})}),
                        "workflow command \"a\" input \"x\" type \"int\" is not supported"},
        WorkflowFailure{"DuplicateInputName", infoOf({command("a", {input("x"), input("x", "y")})}),
                        "workflow command \"a\" input name \"x\" is declared more than once"},
        WorkflowFailure{"FlagsCollide", infoOf({command("a", {input("a_b"), input("a.b")})}),
                        "workflow command \"a\" input flag \"a-b\" is declared more than once"},
        WorkflowFailure{"NoSteps", infoOf({command("a", {}, {})}),
                        "workflow command \"a\" must have at least one step"},
        WorkflowFailure{"StepWithoutID", infoOf({command("a", {}, {step("s"), step(" ")})}),
                        "workflow command \"a\" steps[1].id is required"},
        WorkflowFailure{"StepIDWithDot", infoOf({command("a", {}, {step("fetch.one")})}),
                        "workflow command \"a\" step id \"fetch.one\" must not contain dots"},
        WorkflowFailure{"DuplicateStep", infoOf({command("a", {}, {step("s"), step("s")})}),
                        "workflow command \"a\" step \"s\" is declared more than once"},
        WorkflowFailure{"StepWithoutUses", infoOf({command("a", {}, {step("s", "  ")})}),
                        "workflow command \"a\" step \"s\" uses is required"},
        WorkflowFailure{"QuotedUseIsEscaped", infoOf({command("a\"b", {}, {})}),
                        "workflow command \"a\\\"b\" must have at least one step"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ManifestWorkflow, LoadsFromYAML) {
  // The YAML has neither a version nor a flag. Finding 1 and "api-key-id" below proves that Load
  // normalizes the workflow after reading it.
  auto m = Load(
      "cli: {name: v}\n"
      "workflow:\n"
      "  commands:\n"
      "    - use: rotate\n"
      "      aliases: [rot]\n"
      "      hidden: true\n"
      "      inputs:\n"
      "        - {name: api_key.id, required: true, enum: [a, b], default: a}\n"
      "      steps:\n"
      "        - id: fetch\n"
      "          uses: keys get-key\n"
      "          params: {key-id: '{{ inputs.api_key.id }}'}\n"
      "          set: {a: '1'}\n"
      "          set_str: {b: '2'}\n"
      "      output: {from: fetch, list_path: items, default_columns: [id, name], response_media_type: "
      "application/json}\n");
  ASSERT_TRUE(m) << m.error().text();
  const auto& w = (*m)->Workflow;
  EXPECT_EQ(w.Version, 1);
  // This must stop the test on a mismatch, since the next line indexes the list.
  ASSERT_EQ(w.Commands.size(), 1u);
  const auto& c = w.Commands[0];
  EXPECT_EQ(c.Aliases, std::vector<std::string>{"rot"});
  EXPECT_TRUE(c.Hidden);
  EXPECT_EQ(c.Inputs[0].Flag, "api-key-id");
  EXPECT_TRUE(c.Inputs[0].Required);
  EXPECT_EQ(c.Inputs[0].Enum, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(c.Inputs[0].Default, "a");
  // Loading keeps the template as plain text; nothing is filled in at this stage.
  EXPECT_EQ(c.Steps[0].Params.at("key-id"), "{{ inputs.api_key.id }}");
  EXPECT_EQ(c.Steps[0].Set.at("a"), "1");
  EXPECT_EQ(c.Steps[0].SetStr.at("b"), "2");
  EXPECT_EQ(c.Output.From, "fetch");
  EXPECT_EQ(c.Output.ListPath, "items");
  EXPECT_EQ(c.Output.DefaultColumns, (std::vector<std::string>{"id", "name"}));
  EXPECT_EQ(c.Output.ResponseMediaType, "application/json");
}

TEST(ManifestWorkflow, VersionThreeWithoutCommandsReadsZero) {
  auto m = Load("cli: {name: v}\nworkflow: {version: 3}\n");
  ASSERT_TRUE(m) << m.error().text();
  EXPECT_EQ((*m)->Workflow.Version, 0);
}

// The text is compared whole, so Load may not put a prefix such as a file name in front of a
// workflow error.
TEST(ManifestWorkflow, ErrorsComeBackUnchanged) {
  auto m = Load("cli: {name: v}\nworkflow:\n  commands:\n    - use: a\n      steps: [{id: fetch.one, uses: x}]\n");
  ASSERT_FALSE(m);
  EXPECT_EQ(m.error().text(), "workflow command \"a\" step id \"fetch.one\" must not contain dots");
}

}  // namespace
}  // namespace ferno::config
