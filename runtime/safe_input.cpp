#include "runtime/safe_input.h"

#include <fmt/format.h>

#include "runtime/body_builder.h"
#include "runtime/build_supplied.h"
#include "support/env.h"
#include "support/file_read.h"
#include "support/text.h"

namespace ferno::runtime {
namespace {

std::string siblingName(std::string_view flag, std::string_view suffix) { return fmt::format("{}{}", flag, suffix); }

// The secret text one sibling names: the variable's value, the file's content or standard input.
Result<std::string> readSibling(cli::Command& cmd, const ParamSpec& param, std::string_view suffix) {
  const cli::Flag* sibling = cmd.flags().lookup(siblingName(param.Flag, suffix));
  if (suffix == kSafeInputEnvSuffix) {
    const std::string& variable = sibling->value<std::string>();
    std::string value = envValue(variable);
    if (value.empty()) return failf("environment variable {} is empty", variable);
    return value;
  }
  if (suffix == kSafeInputFileSuffix) return readFileOrPipeLimited(sibling->value<std::string>(), kMaxInputFileBytes);
  return ReadBody("-", cmd.in());
}

}  // namespace

void addSafeInputFlags(cli::Command& cmd, const ParamSpec& param) {
  if (!isSensitiveStringParam(param)) return;
  cli::FlagSet& flags = cmd.flags();
  flags.add<std::string>(siblingName(param.Flag, kSafeInputEnvSuffix), "",
                         fmt::format("read --{} from an environment variable", param.Flag));
  flags.add<std::string>(siblingName(param.Flag, kSafeInputFileSuffix), "", fmt::format("read --{} from a file", param.Flag));
  flags.add<bool>(siblingName(param.Flag, kSafeInputStdinSuffix), false, fmt::format("read --{} from stdin", param.Flag));
}

Status resolveSafeInputFlags(cli::Command& cmd, std::span<const ParamSpec> params) {
  for (const ParamSpec& param : params) {
    if (!isSensitiveStringParam(param)) continue;
    // A flag counts when it stands on the command line, whatever its value (even --x-stdin=false).
    int given = cmd.flags().changed(param.Flag) ? 1 : 0;
    std::string_view chosen;
    for (std::string_view suffix : {kSafeInputEnvSuffix, kSafeInputFileSuffix, kSafeInputStdinSuffix}) {
      if (!cmd.flags().changed(siblingName(param.Flag, suffix))) continue;
      ++given;
      chosen = suffix;
    }
    if (given > 1)
      return failf("use only one of --{0}, --{0}-env, --{0}-file, or --{0}-stdin", param.Flag);
    if (chosen.empty()) continue;

    auto read = readSibling(cmd, param, chosen);
    if (!read) return fail(read.error());
    const std::string_view secret = trimSpace(*read);
    if (secret.empty()) return failf("--{} value is empty", param.Flag);
    cli::Flag* own = cmd.flags().lookup(param.Flag);
    // A text flag takes any text, so this cannot fail; the secret never reaches a message.
    if (auto ok = own->set(secret); !ok) return failf("--{} value could not be set", param.Flag);
  }
  return {};
}

Status validateRequiredSafeParams(const cli::Command& cmd, std::span<const ParamSpec> params, bool hasBody) {
  for (const ParamSpec& param : params) {
    // A path parameter without a default is required whatever its Required field says, as the
    // builder marks it; a secret one would otherwise leave its placeholder in the path.
    const bool required = param.Required || param.In == location::Path;
    if (!required || !param.Default.empty() || !isSensitiveStringParam(param)) continue;
    if (param.In == location::Variable && hasBody) continue;
    if (!flagChangedOrDefault(cmd, param)) return failf("required flag(s) \"{}\" not set", param.Flag);
  }
  return {};
}

}  // namespace ferno::runtime
