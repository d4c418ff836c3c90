#pragma once
// The shell completion scripts for bash, zsh, fish and PowerShell.
#include <string>
#include <string_view>

namespace ferno::cli {

// Scripts completing `program` (the root's name) through `program __complete` (or
// `__completeNoDesc` without descriptions; bash never shows descriptions).
std::string bashCompletionScript(std::string_view program);
std::string zshCompletionScript(std::string_view program, bool withDescriptions = true);
std::string fishCompletionScript(std::string_view program, bool withDescriptions = true);
std::string powershellCompletionScript(std::string_view program, bool withDescriptions = true);

}  // namespace ferno::cli
