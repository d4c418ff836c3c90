// The manual pages the build writes from the command tree: one per visible command, hidden ones
// left out, the root's page with the program's exit statuses, environment and files, and every page
// formatted by man without a single groff warning.
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace ferno::e2e {
namespace {

using testkit::runCommand;

namespace fs = std::filesystem;

std::set<std::string> pageNames() {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(VORN_MAN_DIR)) names.insert(entry.path().filename().string());
  return names;
}

// The page as man renders it for a reader: plain text, 200 columns so lines do not wrap.
RunResult render(const std::string& page) {
  RunOptions options;
  options.env = {{"MANWIDTH", "200"}, {"MANPAGER", "cat"}, {"PAGER", "cat"}, {"LANG", "C.UTF-8"}};
  return runCommand("/usr/bin/man", {"-l", (fs::path(VORN_MAN_DIR) / page).string()}, options);
}

TEST(ManPagesTest, OnePagePerVisibleCommand) {
  const std::set<std::string> names = pageNames();
  for (const char* expected : {"vorn.1.gz", "vorn-keys.1.gz", "vorn-keys-get-key.1.gz", "vorn-auth.1.gz",
                               "vorn-auth-login.1.gz", "vorn-auth-status.1.gz", "vorn-commands-show.1.gz",
                               "vorn-search.1.gz"}) {
    EXPECT_TRUE(names.contains(expected)) << expected;
  }
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // Hidden: the meta commands, the second login; the framework's help command has no page either.
    EXPECT_EQ(name.find("__"), std::string::npos);
    EXPECT_NE(name, "vorn-login.1.gz");
    EXPECT_NE(name, "vorn-help.1.gz");
    EXPECT_TRUE(name.ends_with(".1.gz"));
  }
}

TEST(ManPagesTest, EveryPagePassesGroffsWarnings) {
  // All pages through one man (one .TH starts each page), which is quick; only when that warns is
  // every page formatted on its own, to name the ones at fault.
  const std::string script =
      "all() { for page in \"$1\"/*.1.gz; do gzip -dc \"$page\"; done; }; "
      "w=$(all \"$1\" | man --warnings -E UTF-8 -l - 2>&1 >/dev/null); [ -z \"$w\" ] && exit 0; "
      "printf 'all pages:\\n%s\\n' \"$w\"; "
      "for page in \"$1\"/*.1.gz; do w=$(man --warnings -E UTF-8 -l \"$page\" 2>&1 >/dev/null); "
      "[ -n \"$w\" ] && printf '%s:\\n%s\\n' \"$page\" \"$w\"; done; exit 1";
  RunOptions options;
  options.env = {{"MANWIDTH", "80"}, {"MANPAGER", "cat"}, {"PAGER", "cat"}, {"LANG", "C.UTF-8"}};
  RunResult result = runCommand("/usr/bin/sh", {"-c", script, "sh", VORN_MAN_DIR}, options);
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_GT(pageNames().size(), 80u);

  // groff itself with every warning it has, on all pages at once.
  const std::string groff = "for page in \"$1\"/*.1.gz; do gzip -dc \"$page\"; done | groff -man -ww -z -Tutf8 2>&1";
  RunResult strict = runCommand("/usr/bin/sh", {"-c", groff, "sh", VORN_MAN_DIR}, options);
  EXPECT_EQ(strict.exitCode, 0) << strict.err;
  EXPECT_EQ(strict.out, "");
}

TEST(ManPagesTest, RootPageTeachesExitStatusEnvironmentFilesDiagnosticsAndExamples) {
  RunResult result = render("vorn.1.gz");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string& text = result.out;
  for (const char* expected :
       {"vorn - Command-line tool for the Vorn Gateway management API", "SYNOPSIS", "vorn <command> [flags]",
        "--hostname string", "Server hostname (overrides $VORN_HOST)", "-o, --output string",
        "Output format: table|json|yaml|raw (default \"table\")", "EXIT STATUS",
        "\"not authenticated to HOST\"", "ENVIRONMENT", "VORN_HOST",
        "VORN_TOKEN", "VORN_CONFIG_DIR", "XDG_CONFIG_HOME", "FILES", "~/.config/vorn/hosts.yml", "DIAGNOSTICS",
        "EXAMPLES", "vorn auth login --hostname gw.example.com --with-token", "vorn keys get-key --key-id k1 -o yaml",
        "vorn keys create-key -f key.json", "--set alias=ci", "--all", "--dry-run", "--jq", "vorn commands --json",
        "SEE ALSO", "vorn-keys(1)", "vorn-auth(1)"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
  for (const char* absent : {"__ferno", "vorn-login(1)"}) EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  // The hidden flags are explained, with their risk, but not listed among the options.
  const std::size_t diagnostics = text.find("DIAGNOSTICS");
  ASSERT_NE(diagnostics, std::string::npos);
  for (const char* hidden : {"--insecure", "--debug"}) EXPECT_GT(text.find(hidden), diagnostics) << hidden;
  EXPECT_NE(text.find("Risk:", diagnostics), std::string::npos) << text;
}

TEST(ManPagesTest, OperationPageNamesRequiredFlagsOnceAndTellsBodyAndExample) {
  RunResult leaf = render("vorn-keys-get-key.1.gz");
  ASSERT_EQ(leaf.exitCode, 0) << leaf.err;
  for (const char* expected : {"vorn-keys-get-key - ", "vorn keys get-key --key-id string [flags]", "OPTIONS",
                               "--key-id string", "GLOBAL OPTIONS", "--hostname string", "EXAMPLES",
                               "vorn keys get-key --key-id KEY_ID", "SEE ALSO", "vorn-keys(1)"}) {
    EXPECT_NE(leaf.out.find(expected), std::string::npos) << expected << "\n" << leaf.out;
  }
  const std::size_t required = leaf.out.find("required");
  EXPECT_EQ(leaf.out.find("required", required + 1), std::string::npos) << leaf.out;

  RunResult body = render("vorn-keys-create-key.1.gz");
  ASSERT_EQ(body.exitCode, 0) << body.err;
  for (const char* expected : {"REQUEST BODY", "application/json", "--set PATH=VALUE", "alias", "string",
                               "apply_policies", "array of string", "access_rights", "object", "EXAMPLES",
                               "vorn keys create-key --set alias=ALIAS"}) {
    EXPECT_NE(body.out.find(expected), std::string::npos) << expected << "\n" << body.out;
  }

  RunResult group = render("vorn-keys.1.gz");
  ASSERT_EQ(group.exitCode, 0) << group.err;
  for (const char* expected : {"vorn keys <command> [flags]", "COMMANDS", "get-key", "vorn(1)", "vorn-keys-get-key(1)"}) {
    EXPECT_NE(group.out.find(expected), std::string::npos) << expected << "\n" << group.out;
  }
}

// The example of every operation page is a command line the program accepts: run as a dry run, it
// passes the flag, enumeration and body checks.
TEST(ManPagesTest, EveryOperationExampleRunsAsADryRun) {
  TempDir home;
  RunOptions options;
  options.env = {{"VORN_CONFIG_DIR", home.path().string()}, {"VORN_HOST", "gw.example.com"}, {"VORN_TOKEN", "t"}};
  RunResult catalog = runVorn({"commands", "--json"}, options);
  ASSERT_EQ(catalog.exitCode, 0) << catalog.err;
  rapidjson::Document doc;
  doc.Parse(catalog.out.c_str());
  ASSERT_TRUE(doc.IsObject() && doc["commands"].IsArray());
  int examples = 0;
  for (const auto& entry : doc["commands"].GetArray()) {
    std::string page = "vorn";
    for (const auto& word : entry["path"].GetArray()) page += std::string("-") + word.GetString();
    page += ".1.gz";
    RunResult source = runCommand("/usr/bin/gzip", {"-dc", (fs::path(VORN_MAN_DIR) / page).string()});
    ASSERT_EQ(source.exitCode, 0) << page << source.err;
    const std::size_t section = source.out.find(".SH EXAMPLES\n");
    ASSERT_NE(section, std::string::npos) << page;
    const std::size_t start = source.out.find("\n  vorn ", section);
    ASSERT_NE(start, std::string::npos) << page;
    std::string line;
    const std::string roff = source.out.substr(start + 3, source.out.find('\n', start + 1) - start - 3);
    for (std::size_t i = 0; i < roff.size(); ++i) {
      if (roff.compare(i, 2, "\\-") == 0) ++i;  // roff's hyphen-minus
      line += roff[i];
    }
    std::vector<std::string> args;
    for (std::size_t at = 0; at < line.size();) {
      std::size_t end = line.find(' ', at);
      if (end == std::string::npos) end = line.size();
      args.push_back(line.substr(at, end - at));
      at = end + 1;
    }
    ASSERT_EQ(args.front(), "vorn") << line;
    args.erase(args.begin());
    bool file = false;
    for (std::string& arg : args) {
      if (file) arg = (home.path() / "body").string();
      file = arg == "-f";
    }
    std::ofstream(home.path() / "body") << "{}";
    args.push_back("--dry-run");
    SCOPED_TRACE(page + ": " + line);
    RunResult run = runVorn(args, options);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ++examples;
  }
  EXPECT_GT(examples, 60);
}

}  // namespace
}  // namespace ferno::e2e
