// Release versions as the update compares them: numeric major, minor and patch, then the pre-release.
#include <charconv>

#include "ferno/update_version.h"
#include "support/number_parse.h"
#include "support/quote.h"
#include "support/text.h"

namespace ferno {

// Turns version text into numbers and orders two versions for the update decision. compareVersions
// parses the current version and then the latest through parseVersion, which cleans its text with
// cleanVersion first, so surrounding blanks and one leading v do not affect the order. Text that
// cannot be parsed gives an error, never an order.
std::string cleanVersion(std::string_view text) {
  std::string_view v = trimSpace(text);
  if (v.starts_with('v')) v.remove_prefix(1);
  return std::string(v);
}

Result<ParsedVersion> parseVersion(std::string_view text) {
  const std::string cleaned = cleanVersion(text);
  std::string_view core = cleaned;
  ParsedVersion parsed;
  // The first dash ends the numbers; later dashes and dots stay in the pre-release, so v1.2.0-rc-1
  // gives 1, 2, 0 and rc-1.
  if (auto dash = core.find('-'); dash != std::string_view::npos) {
    parsed.preRelease = std::string(core.substr(dash + 1));
    core = core.substr(0, dash);
  }
  const std::vector<std::string_view> parts = splitString(core, ".");
  if (parts.size() > 3) return fail("invalid version");
  // Parts fill these in order, and a field without a part keeps its zero: 1.2 compares equal to
  // 1.2.0.
  std::int64_t* fields[] = {&parsed.major, &parsed.minor, &parsed.patch};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].empty()) return fail("invalid version");
    auto number = parseInt64(parts[i], 0, INT64_MAX);
    if (!number) return fail(number.error());
    *fields[i] = *number;
  }
  return parsed;
}

Result<int> compareVersions(std::string_view current, std::string_view latest) {
  auto have = parseVersion(current);
  if (!have)
    return failf("current version {} cannot be compared; build with RunOptions.Version or ldflags to enable update",
                 quote(current));
  auto want = parseVersion(latest);
  if (!want) return failf("latest version {} cannot be compared", quote(latest));
  auto order = [](auto a, auto b) { return a < b ? -1 : (a > b ? 1 : 0); };
  if (int c = order(have->major, want->major)) return c;
  if (int c = order(have->minor, want->minor)) return c;
  if (int c = order(have->patch, want->patch)) return c;
  if (have->preRelease == want->preRelease) return 0;
  // With equal numbers the version without a pre-release is the newer one: 1.2.0 against 1.2.0-rc
  // gives 1, the reverse gives -1.
  if (have->preRelease.empty()) return 1;
  if (want->preRelease.empty()) return -1;
  return order(have->preRelease, want->preRelease);
}

}  // namespace ferno
