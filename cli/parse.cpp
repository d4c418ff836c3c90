#include "cli/parse.h"

#include "support/out_stream.h"

#include "support/quote.h"

namespace ferno::cli::detail {

bool flagTakesNextArgument(const Command& cmd, const std::string& token) {
  // A lone "-" is an ordinary word, here and in parseFlags.
  if (token.size() < 2 || token[0] != '-') return false;
  if (token[1] == '-') {
    const std::string name = token.substr(2);
    if (name.empty() || name.find('=') != std::string::npos) return false;
    const Flag* flag = cmd.lookupFlag(name);
    return !flag || !flag->isBool();
  }
  // Walks a cluster until a letter settles it. With a bool v and a string o, "-vo" reaches o at
  // the end and takes the next argument, while "-ojson" already holds its value.
  for (std::size_t j = 1; j < token.size(); ++j) {
    const Flag* flag = cmd.lookupShorthand(token[j]);
    const bool last = j + 1 == token.size();
    if (!flag) return last;  // unknown: assume it takes a value, like an unknown long flag
    if (!flag->isBool()) return last;
    // In "-v=false" the value is attached, so nothing is taken from the next argument.
    if (!last && token[j + 1] == '=') return false;
  }
  return false;
}

namespace {

// A flag not defined at this level (it may belong to a command further down the line).
bool isUnknownFlag(const Command& cmd, const std::string& token) {
  // For "--json=x" the "=" is at 6, so 4 characters are taken: "json". Without "=", npos - 2 is
  // still a huge count, which substr cuts to the end of the token.
  if (token.starts_with("--")) return !cmd.lookupFlag(token.substr(2, token.find('=') - 2));
  // Called only after flagTakesNextArgument returned true, which for a cluster means that its last
  // letter decided.
  return !cmd.lookupShorthand(token.back());
}

}  // namespace

// An unknown flag is taken to have a value unless the next word names a subcommand, so both
// `vorn --key-id k1 keys get-key` and `vorn --json commands` find their command.
Target findTarget(Command& root, const std::vector<std::string>& args) {
  Target target{&root, {}};
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& tok = args[i];
    if (tok == "--" || target.command->disableFlagParsing()) break;
    if (tok.size() > 1 && tok[0] == '-') {
      target.rest.push_back(tok);
      if (flagTakesNextArgument(*target.command, tok) && i + 1 < args.size() &&
          !(isUnknownFlag(*target.command, tok) && target.command->child(args[i + 1])))
        target.rest.push_back(args[++i]);
      continue;
    }
    Command* child = target.command->child(tok);
    if (!child) break;
    target.command = child;
  }
  for (; i < args.size(); ++i) target.rest.push_back(args[i]);
  return target;
}

namespace {

void noticeDeprecated(const Flag& flag, const ParseOptions& options) {
  if (options.notices && !flag.deprecated().empty())
    *options.notices << "Flag --" << flag.name() << " has been deprecated, " << flag.deprecated() << "\n";
}

Status setFlag(Flag& flag, std::string_view value, const ParseOptions& options) {
  // The notice comes before the value is set, so it appears even when the value is refused.
  noticeDeprecated(flag, options);
  auto status = flag.set(value);
  if (!status && options.lenient) return {};
  return status;
}

}  // namespace

Result<std::vector<std::string>> parseFlags(Command& cmd, const std::vector<std::string>& tokens,
                                            const ParseOptions& options) {
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string& tok = tokens[i];
    if (tok == "--") {
      // The marker is dropped and everything after it is positional, even words that start with
      // "-".
      positional.insert(positional.end(), tokens.begin() + static_cast<std::ptrdiff_t>(i) + 1, tokens.end());
      break;
    }
    if (tok.size() < 2 || tok[0] != '-') {
      positional.push_back(tok);
      continue;
    }

    if (tok[1] == '-') {
      const std::string body = tok.substr(2);
      if (body.empty() || body[0] == '-' || body[0] == '=') {
        if (options.lenient) continue;
        return failf("bad flag syntax: {}", tok);
      }
      const auto eq = body.find('=');
      const std::string name = body.substr(0, eq);
      Flag* flag = cmd.lookupFlag(name);
      if (!flag) {
        // Only the flag token is skipped: in "--nope x", x is then read as a positional argument.
        if (options.lenient) continue;
        return failf("unknown flag: --{}", name);
      }
      Status status;
      if (eq != std::string::npos) {
        // "--name=" passes an empty value. A bool needs this form to be turned off, because in
        // "--name false" the second word is positional.
        status = setFlag(*flag, std::string_view(body).substr(eq + 1), options);
      } else if (flag->isBool()) {
        status = setFlag(*flag, "true", options);
      } else if (i + 1 < tokens.size()) {
        // The next token is taken whatever it looks like, including "--" or another flag.
        status = setFlag(*flag, tokens[++i], options);
      } else {
        if (options.lenient) continue;
        return failf("flag needs an argument: --{}", name);
      }
      if (!status) return fail(status.error());
      continue;
    }

    // One or more shorthands: -abc (bools), -ovalue, -o=value, -o value.
    std::string_view rest = std::string_view(tok).substr(1);
    // Each bool removes one letter and the loop goes on; a flag with a value uses up the rest. For
    // "-vojson", v is set to true and o then gets "json".
    while (!rest.empty()) {
      const char c = rest[0];
      Flag* flag = cmd.lookupShorthand(c);
      if (!flag) {
        // Gives up the remaining letters of this token, while flags already set from it keep their
        // values.
        if (options.lenient) break;
        return failf("unknown shorthand flag: {} in {}", "'" + std::string(1, c) + "'", tok);
      }
      Status status;
      if (rest.size() > 2 && rest[1] == '=') {
        status = setFlag(*flag, rest.substr(2), options);
        rest = {};
      } else if (flag->isBool()) {
        status = setFlag(*flag, "true", options);
        rest.remove_prefix(1);
      } else if (rest.size() > 1) {
        status = setFlag(*flag, rest.substr(1), options);
        rest = {};
      } else if (i + 1 < tokens.size()) {
        status = setFlag(*flag, tokens[++i], options);
        rest = {};
      } else {
        if (options.lenient) break;
        return failf("flag needs an argument: '{}' in {}", c, tok);
      }
      if (!status) return fail(status.error());
    }
  }
  return positional;
}

}  // namespace ferno::cli::detail
