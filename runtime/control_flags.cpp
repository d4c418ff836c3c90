#include "runtime/control_flags.h"

#include <fmt/format.h>

namespace ferno::runtime {

namespace {

bool hasFlag(const cli::Command& cmd, std::string_view name) {
  return cmd.flags().has(name) || cmd.persistentFlags().has(name);
}

}  // namespace

std::string controlFlagName(const cli::Command& cmd, std::string_view base) {
  return controlFlagName([&cmd](std::string_view name) { return hasFlag(cmd, name); }, base);
}

std::string controlFlagName(const std::function<bool(std::string_view)>& taken, std::string_view base) {
  if (!taken(base)) return std::string(base);
  std::string prefixed = fmt::format("ferno-{}", base);
  if (!taken(prefixed)) return prefixed;
  for (int n = 2;; ++n) {
    std::string candidate = fmt::format("{}-{}", prefixed, n);
    if (!taken(candidate)) return candidate;
  }
}

bool methodSupportsWait(std::string_view method) {
  return method == "POST" || method == "PUT" || method == "DELETE" || method == "PATCH";
}

ControlFlagNames addControlFlags(cli::Command& cmd, const CommandSpec& spec, ControlValues& values) {
  ControlFlagNames names;
  cli::FlagSet& flags = cmd.flags();

  if (spec.RequestBody != nullptr) {
    // All four names are chosen before any of them is defined, so they only ever give way to
    // parameter flags.
    names.File = controlFlagName(cmd, "file");
    names.Set = controlFlagName(cmd, "set");
    names.SetJSON = controlFlagName(cmd, "set-json");
    names.SetStr = controlFlagName(cmd, "set-str");
    std::string suffix;
    if (spec.RequestBody->Required)
      suffix = fmt::format(" (use --{}, --{}, or --{})", names.File, names.Set, names.SetStr);
    flags.bind<std::string>(values.BodyFile, {names.File, 'f'}, "", "path to JSON body file, or '-' for stdin" + suffix);
    flags.bind<cli::StringArray>(
        values.Sets, names.Set, {},
        fmt::format("set body field with type inference, e.g. --{} spec.replicas=3 (repeatable; nested via dots)",
                    names.Set) +
            suffix);
    flags.bind<cli::StringArray>(
        values.SetJSONs, names.SetJSON, {},
        fmt::format("set body field to a JSON value, e.g. --{} 'tags=[\"a\",\"b\"]' (repeatable; nested via dots)",
                    names.SetJSON) +
            suffix);
    flags.bind<cli::StringArray>(
        values.SetStrs, names.SetStr, {},
        fmt::format("set body field as string, e.g. --{} spec.replicas=3 (repeatable; nested via dots)",
                    names.SetStr) +
            suffix);
  }

  if (spec.Output.Pagination != nullptr) {
    names.All = controlFlagName(cmd, "all");
    names.MaxPages = controlFlagName(cmd, "max-pages");
    flags.bind<bool>(values.All, names.All, false, "fetch all pages");
    flags.bind<int>(values.MaxPages, names.MaxPages, 100, "maximum pages to fetch with --" + names.All);
  }

  if (methodSupportsWait(spec.Method)) {
    names.Wait = controlFlagName(cmd, "wait");
    flags.bind<bool>(values.Wait, names.Wait, false, "poll until long-running operation completes");
  }

  names.DryRun = controlFlagName(cmd, "dry-run");
  flags.bind<bool>(values.DryRun, names.DryRun, false, "print resolved request JSON without sending it");
  return names;
}

}  // namespace ferno::runtime
