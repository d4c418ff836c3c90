/*
 * Turns a template text into a list of literal and field pieces once, then joins those pieces with
 * values from a map. Syntax errors surface in parse, before values are known, while a missing
 * field surfaces only in render. Both put the template's name into the error text, so the message
 * shows which template is at fault.
 */
#include "ferno/update_asset_template.h"

#include "support/quote.h"
#include "support/text.h"

namespace ferno {
namespace {

bool isIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isIdentChar(char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }

// Rejects an empty name and a leading digit, so {{.}} and {{.1a}} fail while {{._a1}} passes. A
// nested path such as {{.A.B}} fails too, because the inner dot is no identifier character.
bool isFieldName(std::string_view s) {
  if (s.empty() || !isIdentStart(s.front())) return false;
  for (char c : s)
    if (!isIdentChar(c)) return false;
  return true;
}

std::string knownFields(const std::map<std::string, std::string, std::less<>>& fields) {
  std::string list;
  // The map iterates in key order, so the list is stable: keys OS and Arch give ".Arch, .OS".
  for (const auto& [key, value] : fields) list += (list.empty() ? "." : ", .") + key;
  return list;
}

}  // namespace

Result<AssetTemplate> AssetTemplate::parse(std::string_view name, std::string_view text) {
  AssetTemplate tmpl;
  tmpl.name_ = std::string(name);
  auto parseError = [&](const std::string& what) { return failf("template: {}: {}", name, what); };
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t open = text.find("{{", at);
    if (open == std::string_view::npos) {
      tmpl.pieces_.push_back({false, std::string(text.substr(at))});
      break;
    }
    // Nothing is stored when a placeholder starts right at the current position, as with two in a
    // row.
    if (open > at) tmpl.pieces_.push_back({false, std::string(text.substr(at, open - at))});
    std::size_t close = text.find("}}", open + 2);
    if (close == std::string_view::npos) return parseError("unclosed action");
    // For "a{{ .OS }}b" open is 1 and close is 8, so the five characters " .OS " are trimmed to
    // ".OS" and the scan goes on at 10.
    std::string_view action = trimSpace(text.substr(open + 2, close - open - 2));
    if (action.empty()) return parseError("missing value in action");
    if (action.front() != '.' || !isFieldName(action.substr(1)))
      return parseError(fmt::format("unexpected {} in action; only fields such as .Version are supported", quote(action)));
    tmpl.pieces_.push_back({true, std::string(action.substr(1))});
    at = close + 2;
  }
  return tmpl;
}

Result<std::string> AssetTemplate::render(const std::map<std::string, std::string, std::less<>>& fields) const {
  std::string out;
  for (const Piece& piece : pieces_) {
    if (!piece.isField) {
      out += piece.text;
      continue;
    }
    auto found = fields.find(piece.text);
    if (found == fields.end())
      return failf("template: {}: unknown field .{} (known: {})", name_, piece.text, knownFields(fields));
    out += found->second;
  }
  return out;
}

}  // namespace ferno
