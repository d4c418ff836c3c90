/*
 * Maps a problem's reason code to indented advice, one branch per reason. A reason without a
 * branch gives no lines, and the caller then prints the code alone.
 */
#include "mivo/problem_hints.h"

#include <fmt/format.h>

#include "support/quote.h"

namespace mivo {
namespace {

// "a, b, c" broken into lines of about 100 columns, each indented by four blanks.
std::vector<std::string> wrappedList(const std::vector<std::string>& names) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < names.size(); ++i) {
    std::string item = ferno::terminalSafe(names[i]) + (i + 1 < names.size() ? "," : "");
    // Sizes are in bytes and include the indent. After a line of 90, an item of 9 still fits (90 +
    // 1 + 9 = 100), while one of 10 starts the next line. A longer name gets a line of its own,
    // because an empty line is not tested.
    if (!line.empty() && line.size() + 1 + item.size() > 100) {
      lines.push_back(std::move(line));
      // A moved-from string has no specified content, so it is emptied before reuse.
      line.clear();
    }
    line += line.empty() ? "    " + item : " " + item;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace

std::vector<std::string> problemHints(const Problem& problem, const std::vector<Host>& registry,
                                      const Scope& defaultScope) {
  const std::string reason = problemValue(problem, "reason");
  if (reason == "scope-selection-required") {
    const std::string fallback = ferno::terminalSafe(defaultScope.empty() ? Scope(kScopeUser) : defaultScope);
    return {fmt::format("  no terminal to ask for the scope: pass --scope user or --scope project, or --yes for {}",
                        fallback)};
  }
  if (reason == "agent-selection-required")
    return {"  no terminal to ask for the agents: name them with --agent <id> (repeat it, or '*' for all), or pass "
            "--yes for the detected ones"};
  if (reason == "no-detected-hosts") return {"  no agent was found on this machine: name one with --agent <id>"};
  if (reason == "unknown-host") {
    std::vector<std::string> names;
    // All ids come before the first alias. An empty registry leaves just the opening line.
    for (const Host& h : registry) names.push_back(h.ID);
    for (const Host& h : registry) names.insert(names.end(), h.Aliases.begin(), h.Aliases.end());
    std::vector<std::string> lines{
        fmt::format("  {} is not an agent id; pass --agent with one of these ids or aliases:",
                    ferno::quote(problemValue(problem, "agent")))};
    for (auto& line : wrappedList(names)) lines.push_back(std::move(line));
    return lines;
  }
  return {};
}

}  // namespace mivo
