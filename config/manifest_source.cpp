/*
 * Turns a manifest in memory into the text of a C++ function that builds an equal one. The write
 * functions walk the sections and hand each value to a Writer, which collects indented statements
 * in one string; manifestSource then wraps that string in the function's frame. Empty, zero and
 * false fields produce no statement, because the object built by the generated code starts with
 * those same values. Nothing is checked here, and the generated function does not call Load, so
 * normalised values and defaults must already be in the manifest.
 */
#include "config/manifest_source.h"

#include <fmt/format.h>

#include "support/cpp_literal.h"

namespace ferno::config {
namespace {

// Statements that set the fields of one object, reached in the source through `at`.
class Writer {
 public:
  // The finished statements, read by manifestSource after the last block is closed.
  std::string text;

  // `at` is pasted in as code, while the value goes through cppStringLiteral to become a literal.
  void str(std::string_view at, const std::string& v) {
    if (!v.empty()) line(fmt::format("{} = {};", at, cppStringLiteral(v)));
  }
  void flag(std::string_view at, bool v) {
    if (v) line(fmt::format("{} = true;", at));
  }
  // The LL suffix makes the literal a long long whatever its size: 1 is written as
  // "m->Workflow.Version = 1LL;".
  void number(std::string_view at, std::int64_t v) {
    if (v != 0) line(fmt::format("{} = {}LL;", at, v));
  }
  // Empty elements are written too, unlike empty fields, since leaving one out would shift the
  // rest of the list.
  void strings(std::string_view at, const std::vector<std::string>& v) {
    for (const auto& s : v) line(fmt::format("{}.emplace_back({});", at, cppStringLiteral(s)));
  }
  // A key with an empty value is kept, because its presence is part of the map. The map's sorted
  // order makes the text the same for equal manifests.
  void pairs(std::string_view at, const std::map<std::string, std::string>& v) {
    for (const auto& [k, val] : v) line(fmt::format("{}.emplace({}, {});", at, cppStringLiteral(k), cppStringLiteral(val)));
  }
  // Opens a block naming the object at `at` as `name` (the blocks nest, so names never clash).
  void open(std::string_view name, std::string_view at) {
    // The doubled brace is fmt's escape for a single one, so open("cli", "m->CLI") writes "{ auto&
    // cli = m->CLI;". The expression in `at` runs once in the generated code, so an emplace_back()
    // there adds one element however many fields follow.
    line(fmt::format("{{ auto& {} = {};", name, at));
    ++depth_;
  }
  void close() {
    // Stepping back before writing puts the brace at the column of the line that opened the block.
    // Each open needs its close, or the generated braces do not balance.
    --depth_;
    line("}");
  }

 private:
  // Starts at 1 because the statements sit inside a function body, two spaces per level.
  int depth_ = 1;
  void line(std::string_view s) {
    text.append(static_cast<size_t>(depth_) * 2, ' ');
    text += s;
    text += '\n';
  }
};

void writeCLI(Writer& w, const CLIInfo& c) {
  w.open("cli", "m->CLI");
  w.str("cli.Name", c.Name);
  w.str("cli.Short", c.Short);
  w.str("cli.ConfigDir", c.ConfigDir);
  w.str("cli.ConfigDirEnv", c.ConfigDirEnv);
  w.str("cli.HostEnv", c.HostEnv);
  w.str("cli.CommandPath", c.CommandPath);
  w.close();
}

void writeAuth(Writer& w, const AuthInfo& a) {
  w.open("auth", "m->Auth");
  w.str("auth.DefaultType", a.DefaultType);
  w.str("auth.APIKeyHeader", a.APIKeyHeader);
  if (a.Validate) {
    const AuthValidate& v = *a.Validate;
    // The emplace() is written even when the block's fields are all empty, so the rebuilt optional
    // is present exactly when this one is.
    w.open("validate", "auth.Validate.emplace()");
    w.str("validate.Method", v.Method);
    w.str("validate.Path", v.Path);
    w.str("validate.Display.UsernameField", v.Display.UsernameField);
    w.str("validate.Display.FallbackField", v.Display.FallbackField);
    if (v.Assert) {
      // The trailing underscore keeps the generated name apart from the standard assert macro.
      w.open("assert_", "validate.Assert.emplace()");
      w.str("assert_.Field", v.Assert->Field);
      w.flag("assert_.NonEmpty", v.Assert->NonEmpty);
      w.close();
    }
    w.close();
  }
  if (a.Login) {
    w.open("login", "auth.Login.emplace()");
    w.str("login.Type", a.Login->Type);
    w.str("login.StartPath", a.Login->StartPath);
    w.str("login.TokenPath", a.Login->TokenPath);
    w.str("login.RefreshPath", a.Login->RefreshPath);
    w.close();
  }
  w.close();
}

void writeUpdate(Writer& w, const UpdateInfo& u) {
  // Without a github block nothing is written, and the rebuilt optional stays empty.
  if (!u.GitHub) return;
  w.open("github", "m->Update.GitHub.emplace()");
  w.str("github.Owner", u.GitHub->Owner);
  w.str("github.Repo", u.GitHub->Repo);
  w.str("github.Asset", u.GitHub->Asset);
  w.close();
}

// The generated reference to the new command stays valid throughout its block: only the command's
// own lists grow there, and the next command is added after the block has closed.
void writeCommand(Writer& w, const WorkflowCommand& c) {
  w.open("command", "m->Workflow.Commands.emplace_back()");
  w.str("command.Use", c.Use);
  w.strings("command.Aliases", c.Aliases);
  w.str("command.Short", c.Short);
  w.str("command.Long", c.Long);
  w.str("command.Example", c.Example);
  w.flag("command.Hidden", c.Hidden);
  w.flag("command.Deprecated", c.Deprecated);
  // Each input gets a block of its own, so the name "input" can be declared again for the next
  // one.
  for (const WorkflowInput& in : c.Inputs) {
    w.open("input", "command.Inputs.emplace_back()");
    w.str("input.Name", in.Name);
    w.str("input.Flag", in.Flag);
    w.str("input.Type", in.Type);
    w.str("input.Help", in.Help);
    w.flag("input.Required", in.Required);
    w.str("input.Default", in.Default);
    w.strings("input.Enum", in.Enum);
    w.str("input.Format", in.Format);
    w.flag("input.Deprecated", in.Deprecated);
    w.close();
  }
  for (const WorkflowStep& s : c.Steps) {
    w.open("step", "command.Steps.emplace_back()");
    w.str("step.ID", s.ID);
    w.str("step.Uses", s.Uses);
    w.pairs("step.Params", s.Params);
    w.pairs("step.Set", s.Set);
    w.pairs("step.SetStr", s.SetStr);
    w.close();
  }
  // Output is a plain member that exists in each command, so its fields are set directly, without
  // a block or an emplace().
  w.str("command.Output.From", c.Output.From);
  w.str("command.Output.ListPath", c.Output.ListPath);
  w.strings("command.Output.DefaultColumns", c.Output.DefaultColumns);
  w.str("command.Output.ResponseMediaType", c.Output.ResponseMediaType);
  w.close();
}

}  // namespace

// `function` is inserted as it is and must be a valid C++ function name.
std::string manifestSource(const Manifest& m, std::string_view function) {
  Writer w;
  writeCLI(w, m.CLI);
  writeAuth(w, m.Auth);
  writeUpdate(w, m.Update);
  w.flag("m->Skill.Bundle", m.Skill.Bundle);
  w.number("m->Workflow.Version", m.Workflow.Version);
  for (const WorkflowCommand& c : m.Workflow.Commands) writeCommand(w, c);
  // The template doubles its braces for fmt. The collected statements are passed as an argument,
  // so braces inside them are copied and not read as placeholders.
  return fmt::format(
      "// Written at build time from a checked manifest; edit the manifest, not this file.\n"
      "#include \"config/manifest.h\"\n\n"
      "namespace ferno::config {{\n\n"
      "std::shared_ptr<Manifest> {}() {{\n"
      "  auto m = std::make_shared<Manifest>();\n"
      "{}"
      "  return m;\n"
      "}}\n\n"
      "}}  // namespace ferno::config\n",
      function, w.text);
}

}  // namespace ferno::config
