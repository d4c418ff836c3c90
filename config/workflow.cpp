/*
 * Checks a manifest's workflow section and rewrites it in place into its normal form.
 * normalizeWorkflow settles the version, then takes the commands in order, handling the name, the
 * inputs and the steps of each. Texts are trimmed and defaults filled in before duplicates are
 * looked for, so the comparison sees the final values. Command names must be unique across the
 * section, while input names, flags and step ids need to be unique only within their command. The
 * first error ends the work, and changes made up to then stay in the section.
 */
#include "config/workflow.h"

#include <algorithm>
#include <set>
#include <string>

#include "support/text.h"
#include "support/quote.h"

namespace ferno::config {
namespace {

// The match is exact, including case and inner spaces: "[]string" passes, "String" does not.
bool supportedInputType(std::string_view t) {
  static constexpr std::string_view kTypes[] = {"string",   "bool",   "int64",   "float64",
                                                "[]string", "[]bool", "[]int64", "[]float64"};
  return std::find(std::begin(kTypes), std::end(kTypes), t) != std::end(kTypes);
}

Status normalizeInputs(WorkflowCommand& cmd) {
  std::set<std::string> names;
  std::set<std::string> flags;
  for (std::size_t j = 0; j < cmd.Inputs.size(); ++j) {
    auto& in = cmd.Inputs[j];
    in.Name = std::string(trimSpace(in.Name));
    in.Flag = std::string(trimSpace(in.Flag));
    in.Type = std::string(trimSpace(in.Type));
    if (in.Name.empty()) return failf("workflow command {} input {} name is required", quote(cmd.Use), j);
    // The default is set before the duplicate check below, so derived flags can clash: inputs
    // "a_b" and "a.b" have different names, but both get the flag "a-b" and the second is refused.
    // A flag that was given keeps its underscores and dots.
    if (in.Flag.empty()) in.Flag = workflowInputFlag(in.Name);
    if (in.Type.empty()) in.Type = "string";
    if (!supportedInputType(in.Type))
      return failf("workflow command {} input {} type {} is not supported", quote(cmd.Use), quote(in.Name),
                   quote(in.Type));
    if (!names.insert(in.Name).second)
      return failf("workflow command {} input name {} is declared more than once", quote(cmd.Use),
                   quote(in.Name));
    if (!flags.insert(in.Flag).second)
      return failf("workflow command {} input flag {} is declared more than once", quote(cmd.Use),
                   quote(in.Flag));
  }
  return {};
}

Status normalizeSteps(WorkflowCommand& cmd) {
  if (cmd.Steps.empty()) return failf("workflow command {} must have at least one step", quote(cmd.Use));
  std::set<std::string> ids;
  for (std::size_t k = 0; k < cmd.Steps.size(); ++k) {
    auto& step = cmd.Steps[k];
    step.ID = std::string(trimSpace(step.ID));
    step.Uses = std::string(trimSpace(step.Uses));
    if (step.ID.empty()) return failf("workflow command {} steps[{}].id is required", quote(cmd.Use), k);
    if (step.ID.find('.') != std::string::npos)
      return failf("workflow command {} step id {} must not contain dots", quote(cmd.Use), quote(step.ID));
    if (!ids.insert(step.ID).second)
      return failf("workflow command {} step {} is declared more than once", quote(cmd.Use), quote(step.ID));
    // Only presence is checked; whether the text names something that exists is not decided here.
    if (step.Uses.empty())
      return failf("workflow command {} step {} uses is required", quote(cmd.Use), quote(step.ID));
  }
  return {};
}

}  // namespace

std::string workflowInputFlag(std::string_view name) {
  std::string flag(name);
  std::replace(flag.begin(), flag.end(), '_', '-');
  std::replace(flag.begin(), flag.end(), '.', '-');
  return flag;
}

Status normalizeWorkflow(WorkflowInfo& info) {
  if (info.Commands.empty()) {
    // Without commands any version is accepted and reset to 0, even one that would be refused
    // below.
    info.Version = 0;
    return {};
  }
  // A version of 0 counts as not given, so a section with commands that passes ends up with
  // version 1.
  if (info.Version == 0) info.Version = 1;
  if (info.Version != 1) return fail("workflow.version must be 1");

  std::set<std::string> uses;
  for (std::size_t i = 0; i < info.Commands.size(); ++i) {
    auto& cmd = info.Commands[i];
    cmd.Use = std::string(trimSpace(cmd.Use));
    // The name must be exactly one field, so "run all" is refused; the message gives the command's
    // index, counted from 0.
    if (splitFields(cmd.Use).size() != 1)
      return failf("workflow.commands[{}].use must be a single command name", i);
    if (!uses.insert(cmd.Use).second)
      return failf("workflow command {} is declared more than once", quote(cmd.Use));
    VORN_TRY(normalizeInputs(cmd));
    VORN_TRY(normalizeSteps(cmd));
  }
  return {};
}

}  // namespace ferno::config
