// Completion requests (what `__complete` prints) and the `completion` command.
#include <gtest/gtest.h>

#include "cli/completion_command.h"
#include "cli/completion_engine.h"
#include "sample_tree.h"
#include "support/out_stream.h"

namespace ferno::cli {
namespace {

using testing::SampleTree;

// Sends completion requests to the sample tree as a shell script would and compares the whole
// reply: one candidate a line, with a tab and a description where asked for and known, then a
// colon and the directive. A row pairs the words after the program name with that reply; the last
// word is the one being completed and may be empty. Further tests call the engine directly, and
// check that the help and scripts of the completion command name the program and path they run
// under.
struct RequestCase {
  std::vector<std::string> args;  // after the program name
  // The complete text written to the output stream, including the directive line.
  std::string output;
};

// Adds no set-up; it exists so that TEST_P can read a RequestCase through GetParam.
class CompletionRequests : public ::testing::TestWithParam<RequestCase> {};

TEST_P(CompletionRequests, PrintCandidatesThenDirective) {
  // Each row gets its own tree, because parsed flag values stay in a tree after a run.
  SampleTree t;
  auto r = t.run(GetParam().args);
  ASSERT_TRUE(r.status) << r.status.error().text();
  EXPECT_EQ(t.out.str(), GetParam().output);
  // Completing a command line must not run the command it names.
  EXPECT_TRUE(t.ran.empty());
}

// Some rows turn on one detail. "--key-id k1 --k" offers nothing, since a flag already given is
// not offered again. "--output=j" gives "--output=json", with the flag part repeated because it
// belongs to the word being completed. A single "-" also brings the shorthands -h and -o, which
// "--" does not. After a bare "--" the word "-" is an argument, so no flag names are offered.
INSTANTIATE_TEST_SUITE_P(
    Cli, CompletionRequests,
    ::testing::Values(
        // Subcommands: hidden ones (login, __ferno) are not offered; help is.
        RequestCase{{"__complete", ""},
                    "apis\tAPIs operations\nauth\tAuthenticate vorn with a host\nhelp\tHelp about any command\n"
                    "keys\tKeys operations\nsearch\tSearch generated commands\n:4\n"},
        RequestCase{{"__complete", "k"}, "keys\tKeys operations\n:4\n"},
        RequestCase{{"__completeNoDesc", "keys", ""}, "create-key\nget-key\n:4\n"},
        RequestCase{{"__completeNoDesc", "-o", "json", "keys", "g"}, "get-key\n:4\n"},
        // Flag names, local then inherited; hidden and deprecated ones left out.
        RequestCase{{"__completeNoDesc", "keys", "get-key", "--"},
                    "--key-id\n--page\n--format\n--help\n--hostname\n--output\n:4\n"},
        RequestCase{{"__complete", "keys", "get-key", "--p"}, "--page\tPage number. (query)\n:4\n"},
        RequestCase{{"__completeNoDesc", "keys", "get-key", "-"},
                    "--key-id\n--page\n--format\n--help\n-h\n--hostname\n--output\n-o\n:4\n"},
        RequestCase{{"__completeNoDesc", "keys", "get-key", "--key-id", "k1", "--k"}, ":4\n"},
        RequestCase{{"__completeNoDesc", "--ins"}, ":4\n"},
        // Flag values from completion functions, in every spelling of the flag.
        RequestCase{{"__complete", "keys", "get-key", "--format", ""}, "pem\tPEM text\nder\n:4\n"},
        RequestCase{{"__completeNoDesc", "keys", "get-key", "--format", "p"}, "pem\n:4\n"},
        RequestCase{{"__completeNoDesc", "keys", "get-key", "-o", ""}, "table\njson\nyaml\nraw\n:4\n"},
        RequestCase{{"__completeNoDesc", "-o", "y"}, "yaml\n:4\n"},
        RequestCase{{"__completeNoDesc", "--output=j"}, "--output=json\n:4\n"},
        RequestCase{{"__completeNoDesc", "keys", "--hostname", ""}, "api.example.com\ndev.example.com\n:4\n"},
        // A value without a completion function: the shell's own file completion.
        RequestCase{{"__completeNoDesc", "keys", "get-key", "--key-id", ""}, ":0\n"},
        // Nothing else to offer: the required flags still missing.
        RequestCase{{"__complete", "keys", "get-key", ""}, "--key-id\tThe key ID. (path, required)\n:4\n"},
        RequestCase{{"__completeNoDesc", "search", ""}, ":0\n"},
        RequestCase{{"__completeNoDesc", "help", "k"}, "keys\n:4\n"},
        RequestCase{{"__completeNoDesc", "__ferno", "completion", ""}, "bash\nfish\npowershell\nzsh\n:4\n"},
        RequestCase{{"__completeNoDesc", "keys", "get-key", "--", "-"}, ":0\n"}));

TEST(CompletionRequests, FunctionsSeeTheCommandArgumentsAndParsedFlags) {
  SampleTree t;
  std::string seen;
  t.cmd({"search"}).setArgsCompletion(
      [&](Command& cmd, const std::vector<std::string>& args, std::string_view toComplete) {
        // Packs all the function receives into one string: the command's path, the number of
        // finished arguments, the word in progress, and a root flag read through the command.
        seen = cmd.commandPath() + "|" + std::to_string(args.size()) + "|" + std::string(toComplete) + "|" +
               cmd.lookupFlag("output")->value<std::string>();
        return std::vector<std::string>{"alpha", "beta"};
      });
  ASSERT_TRUE(t.run({"__completeNoDesc", "-o", "json", "search", "first", "a"}).status);
  // "first" is the one finished argument; "a" is passed separately and not counted. The value json
  // shows that flags are parsed before the function is called.
  EXPECT_EQ(seen, "vorn search|1|a|json");
  // The function also returned beta. The engine keeps only candidates starting with "a", so a
  // completion function may return its full list.
  EXPECT_EQ(t.out.str(), "alpha\n:4\n");
}

TEST(CompletionRequests, EngineCanBeCalledDirectly) {
  SampleTree t;
  // The vector holds the finished words, "cr" is the word in progress, and false leaves out
  // descriptions.
  auto result = complete(*t.root, {"keys"}, "cr", false);
  EXPECT_EQ(result.candidates, std::vector<std::string>{"create-key"});
  EXPECT_EQ(result.directive, kCompNoFileComp);
}

// Builds a small root with the completion command below a hidden parent. The root refers to the
// caller's stream, so that stream must outlive it.
std::unique_ptr<Command> spineLikeRoot(ferno::StringOutStream& out) {
  auto root = newCommand("vorn", "Root");
  // Static because the root still refers to it after this function returns; a plain local would be
  // gone by then. The trees built here share it.
  static ferno::StringOutStream err;
  root->setOut(out).setErr(err).setSilenceErrors().setSilenceUsage();
  Command& meta = root->addCommand(newCommand("__ferno", "Ferno control commands"));
  meta.setHidden();
  // Made once `__ferno` is in the tree, as the program's spine does.
  addCompletionCommand(meta, "vorn");
  return root;
}

TEST(CompletionCommand, HelpNamesTheFullPath) {
  ferno::StringOutStream out;
  auto root = spineLikeRoot(out);
  Command& completion = *root->findCommand({"__ferno", "completion"});
  EXPECT_EQ(completion.longHelp(),
            "Generate the autocompletion script for vorn for the specified shell.\n"
            "See each sub-command's help for details on how to use the generated script.\n");
  std::vector<std::string> shells;
  for (const Command* c : completion.commands()) shells.push_back(c->name());
  EXPECT_EQ(shells, (std::vector<std::string>{"bash", "fish", "powershell", "zsh"}));

  root->setArgs({"__ferno", "completion", "bash", "--help"});
  ASSERT_TRUE(root->execute());
  const std::string help = out.str();
  EXPECT_NE(help.find("\tsource <(vorn __ferno completion bash)\n"), std::string::npos) << help;
  EXPECT_NE(help.find("Usage:\n  vorn __ferno completion bash [flags]\n"), std::string::npos) << help;

  // Each mention of the command in a shell's help has to follow the program's name, or a user
  // copying the line would run something else.
  for (const Command* c : completion.commands()) {
    const std::string& text = c->longHelp();
    std::size_t count = 0;
    for (auto at = text.find("__ferno completion"); at != std::string::npos;
         at = text.find("__ferno completion", at + 1)) {
      ++count;
      // "vorn " is five characters long; without this check an earlier match would make at - 5
      // wrap around.
      ASSERT_GE(at, 5u);
      EXPECT_EQ(text.substr(at - 5, 5), "vorn ") << c->name();
    }
    // A text without any mention would skip the loop above and pass unchecked.
    EXPECT_GE(count, 1u) << c->name();
  }
}

TEST(CompletionCommand, ScriptsNameTheRootTheyRunUnder) {
  ferno::StringOutStream out;
  auto root = spineLikeRoot(out);
  struct Row {
    std::vector<std::string> args;
    // Each piece must occur somewhere in the script; their order is not checked.
    std::vector<std::string> contains;
  };
  const Row rows[] = {
      {{"__ferno", "completion", "bash"},
       {"# bash completion for vorn", "\"$program\" __completeNoDesc", "complete -o default -F __vorn_complete vorn"}},
      {{"__ferno", "completion", "zsh"}, {"#compdef vorn\n", " __complete \"${args[@]}\"", "compdef __vorn_complete vorn"}},
      {{"__ferno", "completion", "zsh", "--no-descriptions"}, {" __completeNoDesc \"${args[@]}\""}},
      {{"__ferno", "completion", "fish"}, {"complete -c vorn -n '__vorn_no_file_completion'", " __complete $tokens"}},
      {{"__ferno", "completion", "powershell"}, {"-CommandName 'vorn'", "__complete @words"}},
  };
  for (const Row& row : rows) {
    // The stream is shared by the trees, so it is emptied per row; otherwise an earlier script
    // could supply the expected piece.
    out.clear();
    // A fresh tree each time: a tree's flags keep the values of its last run.
    auto fresh = spineLikeRoot(out);
    fresh->setArgs(row.args);
    ASSERT_TRUE(fresh->execute());
    for (const auto& piece : row.contains) EXPECT_NE(out.str().find(piece), std::string::npos) << piece;
  }
  // This tree has not run yet, so its flags still hold their defaults. The shell commands take no
  // arguments, and the error names the full path.
  root->setArgs({"__ferno", "completion", "bash", "extra"});
  auto status = root->execute();
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().text(), "unknown command \"extra\" for \"vorn __ferno completion bash\"");
}

TEST(CompletionCommand, ProgramNameCanBeGivenUpFront) {
  auto meta = newCommand("__ferno");
  // The parent has no root above it here, so the program name can only come from the second
  // argument.
  Command& completion = addCompletionCommand(*meta, "vorn");
  EXPECT_NE(completion.findChild("fish")->longHelp().find("__ferno completion fish > ~/.config/fish/completions/vorn.fish"),
            std::string::npos);
}

}  // namespace
}  // namespace ferno::cli
