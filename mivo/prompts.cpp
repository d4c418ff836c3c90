/*
 * Asks the user for scope, agents and consent. Each question is written and flushed, then one line
 * is read through readPromptLine; a read error leaves the prompt at once. The scope and agent
 * prompts loop: a parse function, which does no input or output itself, says whether the line was
 * accepted, and if not the question is put again. Since the end of input reads as an empty line,
 * which both parsers accept, the loops stop there.
 */
#include "mivo/prompts.h"

#include <algorithm>
#include <map>
#include <fmt/format.h>

#include "support/file_read.h"
#include "support/in_stream.h"
#include "support/out_stream.h"
#include "support/quote.h"
#include "support/text.h"

namespace mivo {

ferno::Result<std::string> readPromptLine(ferno::InStream& in) {
  // A person answers in a few bytes; the limit ends endless input.
  auto read = ferno::readLineLimited(in, "standard input", std::size_t{1} << 20);
  if (!read) return ferno::fail(read.error());
  std::string line = std::move(*read);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return line;
}

std::pair<Scope, bool> parseScopeSelection(const std::string& answer, const Scope& defaultScope) {
  const std::string a = ferno::toLower(ferno::trimSpace(answer));
  // The default is returned as given, without a check that it is a known scope; the flag, not the
  // text, tells a refusal.
  if (a.empty()) return {defaultScope, true};
  if (a == "1" || a == "u" || a == "user") return {kScopeUser, true};
  if (a == "2" || a == "p" || a == "project") return {kScopeProject, true};
  return {"", false};
}

ferno::Result<Scope> promptScopeSelection(ferno::InStream& in, ferno::OutStream& out, const Scope& defaultScope) {
  for (;;) {
    out << "Select install scope:\n" << fmt::format("  1. {}\n", kScopeUser) << fmt::format("  2. {}\n", kScopeProject)
        << fmt::format("{} [{}]: ", "Scope (user/project)", defaultScope) << ferno::flush;
    auto line = readPromptLine(in);
    if (!line) return ferno::fail(line.error());
    auto [scope, accepted] = parseScopeSelection(*line, defaultScope);
    if (accepted) return scope;
    out << "Invalid scope selection.\n";
  }
}

std::pair<std::vector<std::string>, bool> parseAgentSelection(const std::string& answer,
                                                              const std::vector<Host>& candidates,
                                                              const InstallSelection& selection) {
  const std::string_view a = ferno::trimSpace(answer);
  if (a.empty()) return {selection.HostIDs, true};
  // "*" has this meaning only as the whole answer; in "*,1" it is looked up like a name.
  if (a == "*") {
    std::vector<std::string> all;
    for (const auto& h : candidates) all.push_back(h.ID);
    return {all, true};
  }
  // Numbers, ids and aliases share one table, so a piece needs a single look-up. Keys match as
  // written: unlike in the scope answer, case matters.
  std::map<std::string, std::string> lookup;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const Host& h = candidates[i];
    lookup[std::to_string(i + 1)] = h.ID;
    lookup[h.ID] = h.ID;
    for (const auto& alias : h.Aliases) lookup[alias] = h.ID;
  }
  std::vector<std::string> ids;
  std::string piece;
  // Handles the piece gathered so far and empties it for the next. An empty piece is fine, which
  // lets the two separators in "1, 2" pass; an unknown one refuses the whole answer. Repeats are
  // dropped and the typed order is kept: with hosts x and y, "2,1,2" gives y, x.
  auto take = [&]() {
    if (piece.empty()) return true;
    auto found = lookup.find(piece);
    piece.clear();
    if (found == lookup.end()) return false;
    if (std::find(ids.begin(), ids.end(), found->second) == ids.end()) ids.push_back(found->second);
    return true;
  };
  for (char c : a) {
    if (c == ',' || c == ' ' || c == '\t') {
      if (!take()) return {{}, false};
    } else {
      piece += c;
    }
  }
  // The last piece has no separator after it, so it is taken here.
  if (!take()) return {{}, false};
  return {ids, true};
}

ferno::Result<std::vector<std::string>> promptAgentSelection(ferno::InStream& in, ferno::OutStream& out,
                                                             const std::vector<Host>& registry,
                                                             const InstallSelection& selection) {
  // Candidates without a registry entry are left out, and the numbers shown count this list, the
  // same one the parser numbers.
  std::vector<Host> candidates;
  for (const auto& id : selection.Candidates) {
    for (const auto& h : registry) {
      if (h.ID == id) {
        candidates.push_back(h);
        break;
      }
    }
  }
  for (;;) {
    // A registry file may name its hosts anything.
    out << "Select agents:\n";
    for (size_t i = 0; i < candidates.size(); ++i)
      out << fmt::format("  {}. {} ({})\n", i + 1, ferno::terminalSafe(candidates[i].DisplayName),
                         ferno::terminalSafe(candidates[i].ID));
    out << "Agents (numbers, ids, comma-separated, empty cancels)";
    if (!selection.HostIDs.empty()) out << " [" << ferno::terminalSafe(ferno::joinStrings(selection.HostIDs, ",")) << "]";
    out << ": " << ferno::flush;
    auto line = readPromptLine(in);
    if (!line) return ferno::fail(line.error());
    auto [ids, accepted] = parseAgentSelection(*line, candidates, selection);
    if (accepted) return ids;
    out << "Invalid agent selection.\n";
  }
}

ferno::Result<bool> promptConfirmation(ferno::InStream& in, ferno::OutStream& out) {
  out << "Proceed? [y/N] " << ferno::flush;
  auto line = readPromptLine(in);
  if (!line) return ferno::fail(line.error());
  // An empty line, and so the end of input, means no.
  const std::string a = ferno::toLower(ferno::trimSpace(*line));
  return a == "y" || a == "yes";
}

}  // namespace mivo
