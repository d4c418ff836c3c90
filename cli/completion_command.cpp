// The `completion` command and its one child per shell.
#include "support/out_stream.h"

#include "cli/args.h"
#include "cli/completion_command.h"
#include "cli/completion_scripts.h"

namespace ferno::cli {

namespace {

// {CMD} is the completion command's path, {NAME} the program name; one pass, as every start makes
// these texts for the four shells (measured: 6,100 of the 433,000 instructions of `vorn --version`
// went to two passes).
std::string helpText(std::string_view tmpl, std::string_view completionPath, std::string_view program) {
  std::string out;
  // Room for several insertions of the path. It is only a starting capacity, and the string still
  // grows when the texts need more.
  out.reserve(tmpl.size() + 8 * completionPath.size());
  // Inserted text goes straight to out and is not scanned again, so a brace inside a program name
  // is left as it is. With the path "vorn completion", "source <({CMD} bash)" becomes "source
  // <(vorn completion bash)".
  for (std::size_t at = 0; at < tmpl.size();) {
    const std::size_t brace = tmpl.find('{', at);
    // Without a further brace the count is far larger than what remains, and substr cuts it to the
    // end of the template. The loop then stops at the next line.
    out.append(tmpl.substr(at, brace - at));
    if (brace == std::string_view::npos) break;
    const std::string_view rest = tmpl.substr(brace);
    if (rest.starts_with("{CMD}")) {
      out.append(completionPath);
      at = brace + 5;
    } else if (rest.starts_with("{NAME}")) {
      out.append(program);
      at = brace + 6;
    } else {
      // A brace that opens no placeholder, such as the one in the zsh text's "${fpath[1]}", is
      // copied, and the search resumes one character later.
      out.push_back('{');
      at = brace + 1;
    }
  }
  return out;
}

constexpr std::string_view kLong =
    "Generate the autocompletion script for {NAME} for the specified shell.\n"
    "See each sub-command's help for details on how to use the generated script.\n";

constexpr std::string_view kBashLong = R"(Generate the autocompletion script for the bash shell.

The script works best with the 'bash-completion' package installed.
If it is not installed already, you can install it via your OS's package manager.

To load completions in your current shell session:

	source <({CMD} bash)

To load completions for every new session, execute once:

#### Linux:

	{CMD} bash > /etc/bash_completion.d/{NAME}

#### macOS:

	{CMD} bash > $(brew --prefix)/etc/bash_completion.d/{NAME}

You will need to start a new shell for this setup to take effect.
)";

constexpr std::string_view kZshLong = R"(Generate the autocompletion script for the zsh shell.

If shell completion is not already enabled in your environment you will need
to enable it.  You can execute the following once:

	echo "autoload -U compinit; compinit" >> ~/.zshrc

To load completions in your current shell session:

	source <({CMD} zsh)

To load completions for every new session, execute once:

#### Linux:

	{CMD} zsh > "${fpath[1]}/_{NAME}"

#### macOS:

	{CMD} zsh > $(brew --prefix)/share/zsh/site-functions/_{NAME}

You will need to start a new shell for this setup to take effect.
)";

constexpr std::string_view kFishLong = R"(Generate the autocompletion script for the fish shell.

To load completions in your current shell session:

	{CMD} fish | source

To load completions for every new session, execute once:

	{CMD} fish > ~/.config/fish/completions/{NAME}.fish

You will need to start a new shell for this setup to take effect.
)";

constexpr std::string_view kPowershellLong = R"(Generate the autocompletion script for powershell.

To load completions in your current shell session:

	{CMD} powershell | Out-String | Invoke-Expression

To load completions for every new session, add the output of the above command
to your powershell profile.
)";

using ScriptFunc = std::string (*)(std::string_view program, bool withDescriptions);

// Gives the bash generator the signature of ScriptFunc. The second argument is dropped, since the
// bash script has no variant with descriptions.
std::string bashScript(std::string_view program, bool) { return bashCompletionScript(program); }

// Builds one child of `completion`. The help text is made here, while the script is made only when
// the command runs.
std::unique_ptr<Command> shellCommand(std::string_view shell, std::string_view longTmpl, ScriptFunc script,
                                      bool descriptionsFlag, std::string_view completionPath,
                                      std::string_view program) {
  auto cmd = newCommand(std::string(shell), "Generate the autocompletion script for " + std::string(shell));
  cmd->setLong(helpText(longTmpl, completionPath, program));
  cmd->setArgsValidator(noArgs());
  // The bash child is made without this flag, so the run function below has to cope with a lookup
  // that finds nothing.
  if (descriptionsFlag) cmd->flags().add<bool>("no-descriptions", false, "disable completion descriptions");
  // Only the function pointer is captured, by value. The string views passed to shellCommand may
  // be gone when the command runs, so they must not be captured.
  cmd->setRun([script](Command& self, const std::vector<std::string>&) -> Status {
    const Flag* noDesc = self.flags().lookup("no-descriptions");
    const bool withDescriptions = !(noDesc && noDesc->value<bool>());
    // The root is looked up through self at run time, so a tree that was attached elsewhere after
    // this command was made still gets a script for the name it runs under.
    self.out() << script(self.root().name(), withDescriptions);
    // Checked after writing, so that a full disk or closed pipe is reported as an error and a
    // cut-off script does not pass for success.
    if (!self.out()) return fail("write completion script: output stream failed");
    return {};
  });
  return cmd;
}

}  // namespace

// Reads from parent but does not attach anything to it. The caller owns the returned command and
// decides where it goes.
std::unique_ptr<Command> newCompletionCommand(const Command& parent, std::string programName) {
  if (programName.empty()) programName = parent.root().name();
  // The new command has no parent yet, so its future path is put together by hand. Renaming or
  // moving parent later does not change the help texts.
  const std::string path = parent.commandPath() + " completion";

  auto completion = newCommand("completion", "Generate the autocompletion script for the specified shell");
  completion->setLong(helpText(kLong, path, programName));
  completion->setArgsValidator(noArgs());
  // The children receive the path of `completion` itself. Their templates add the shell's name
  // after {CMD}.
  completion->addCommand(shellCommand("bash", kBashLong, bashScript, false, path, programName));
  completion->addCommand(shellCommand("zsh", kZshLong, zshCompletionScript, true, path, programName));
  completion->addCommand(shellCommand("fish", kFishLong, fishCompletionScript, true, path, programName));
  completion->addCommand(
      shellCommand("powershell", kPowershellLong, powershellCompletionScript, true, path, programName));
  return completion;
}

// The command is fully built before parent changes, and its ownership then passes to parent.
Command& addCompletionCommand(Command& parent, std::string programName) {
  return parent.addCommand(newCompletionCommand(parent, std::move(programName)));
}

}  // namespace ferno::cli
