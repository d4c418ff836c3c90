// The `update` command: from the latest GitHub release to the replaced executable.
#include "ferno/update.h"

#include <filesystem>

#include "cli/args.h"
#include "ferno/update_asset_template.h"
#include "ferno/update_checks.h"
#include "ferno/update_payload.h"
#include "ferno/update_release.h"
#include "ferno/update_replace.h"
#include "ferno/update_version.h"
#include "ferno/version.h"
#include "support/file_read.h"
#include "support/out_stream.h"
#include "support/quote.h"
#include "support/temp_file.h"
#include "support/text.h"

namespace ferno {
namespace {

// Operating-system and processor names as release assets spell them.
constexpr std::string_view kBuildOS =
#if defined(__APPLE__)
    "darwin";
#elif defined(_WIN32)
    "windows";
#elif defined(__FreeBSD__)
    "freebsd";
#else
    "linux";
#endif

// The chosen word is filled into the asset name template as Arch, so changing a spelling changes
// which release asset the update looks for. A processor outside this list gets "unknown" instead
// of stopping the build here.
constexpr std::string_view kBuildArch =
#if defined(__x86_64__) || defined(_M_X64)
    "amd64";
#elif defined(__aarch64__) || defined(_M_ARM64)
    "arm64";
#elif defined(__i386__) || defined(_M_IX86)
    "386";
#elif defined(__arm__)
    "arm";
#elif defined(__riscv) && __riscv_xlen == 64
    "riscv64";
#elif defined(__powerpc64__) && defined(__LITTLE_ENDIAN__)
    "ppc64le";
#elif defined(__s390x__)
    "s390x";
#else
    "unknown";
#endif

// Compares the whole answer: "Y" and "YES" pass, while "yeah" and an empty line do not. The caller
// trims surrounding blanks first.
bool isYes(std::string_view answer) {
  std::string lower = toLower(answer);
  return lower == "y" || lower == "yes";
}

}  // namespace

// The handler holds its own copy of the shared pointer, so the manifest it dereferences lives at
// least as long as the command. It finds the flag by the text "yes", which has to match the name
// registered here.
std::unique_ptr<cli::Command> updateCmd(std::shared_ptr<const runtime::Factory> f) {
  auto cmd = cli::newCommand("update", "Update this CLI from GitHub Releases");
  cmd->flags().add<bool>("yes", false, "Update without prompting");
  cmd->setArgsValidator(cli::noArgs()).setRun([f](cli::Command& c, const std::vector<std::string>&) {
    return runGitHubUpdate(c, *f->Manifest, f->Build.version, c.flags().lookup("yes")->value<bool>());
  });
  return cmd;
}

Result<bool> confirmUpdate(cli::Command& cmd, std::string_view name, std::string_view current,
                           std::string_view latest) {
  // The question ends without a newline, so it is flushed explicitly; otherwise it could sit in
  // the buffer while the read below already waits for the answer.
  cmd.out() << fmt::format("Update {} from {} to {}? [y/N] ", name, current, latest) << ferno::flush;
  // A person answers in a few bytes; the limit ends endless input. No answer is a no.
  auto line = readLineLimited(cmd.in(), "standard input", std::size_t{1} << 20);
  if (!line) return fail(line.error());
  return isYes(trimSpace(*line));
}

// With the template "{{.Name}}_{{.Tag}}_{{.OS}}_{{.Arch}}.tar.gz", the name "tool" and the tag
// "v1.4.0", a Linux build for amd64 gets "tool_v1.4.0_linux_amd64.tar.gz". Parse and fill-in
// errors are wrapped differently, so the message tells a malformed template from an unknown field.
Result<std::string> renderUpdateAssetName(std::string_view name, std::string_view tmpl, std::string_view tag) {
  auto parsed = AssetTemplate::parse("asset", tmpl);
  if (!parsed) return fail(wrap(parsed.error(), "parse update asset template"));
  // Tag is the release's tag unchanged, while Version is the same tag after cleanVersion, so a
  // template can use whichever form the asset names carry.
  auto rendered = parsed->render({{"Name", std::string(name)},
                                  {"Version", cleanVersion(tag)},
                                  {"Tag", std::string(tag)},
                                  {"OS", std::string(kBuildOS)},
                                  {"Arch", std::string(kBuildArch)}});
  if (!rendered) return fail(wrap(rendered.error(), "render update asset template"));
  return rendered;
}

// Requires the manifest's GitHub update section, which is dereferenced without a test; the root
// adds the command only when it exists. The order matters: versions and consent come before the
// download, and the digest and machine checks come before the replacement. Being up to date, being
// newer and declining all return success.
Status runGitHubUpdate(cli::Command& cmd, const config::Manifest& manifest, const std::string& current, bool yes) {
  const config::GitHubUpdate& github = *manifest.Update.GitHub;
  const std::string& name = manifest.CLI.Name;
  const Context& ctx = cmd.context();
  OutStream& out = cmd.out();

  // What runs killed midway left in the temporary folder goes first.
  removeUpdateLeftovers(std::filesystem::temp_directory_path(), kUpdateTempPrefix);

  auto release = fetchLatestGitHubRelease(ctx, github.Owner, github.Repo);
  if (!release) return fail(release.error());
  // Refers into `release`, so that object must stay in place and unmoved until the function ends.
  const std::string& tag = release->TagName;
  // The decoder turns an absent or null tag into an empty string, so both cases end here.
  if (tag.empty()) return fail("latest release has no tag_name");

  // The running version is the left operand: zero means equal, a positive result means the running
  // one is newer, and a negative one carries on with the update.
  auto order = compareVersions(current, tag);
  if (!order) return fail(order.error());
  // The tag is the release server's text; its pre-release part may hold anything.
  const std::string shownTag = terminalSafe(tag);
  if (*order == 0) {
    out << fmt::format("{} is up to date ({})\n", name, shownTag);
    return {};
  }
  if (*order > 0) {
    out << fmt::format("{} is newer than latest release ({} > {})\n", name, current, shownTag);
    return {};
  }
  if (!yes) {
    auto confirmed = confirmUpdate(cmd, name, current, shownTag);
    if (!confirmed) return fail(confirmed.error());
    if (!*confirmed) {
      out << "Update cancelled.\n";
      return {};
    }
  }

  // Uses the raw tag rather than the display form, because the result has to equal an asset name
  // in the release exactly.
  auto assetName = renderUpdateAssetName(name, github.Asset, tag);
  if (!assetName) return fail(assetName.error());
  const githubAsset* asset = findReleaseAsset(release->Assets, *assetName);
  if (!asset) return failf("release {} has no asset {}", tag, quote(*assetName));
  // Checked before the download, so an asset without a usable digest costs no transfer. On success
  // `expected` holds lower-case hex, the form the download compares with.
  std::string expected;
  if (!sha256Digest(asset->Digest, expected)) return failf("release asset {} is missing a sha256 digest", quote(*assetName));

  auto download = downloadReleaseAsset(ctx, *assetName, asset->BrowserDownloadURL, expected);
  if (!download) return fail(download.error());
  // The download function gave up ownership of its file, so from here each return, successful or
  // not, removes it through this guard.
  RemoveOnExit removeDownload(*download);

  bool unpacked = false;
  auto payload = updatePayloadPath(*download, *assetName, name, unpacked);
  if (!payload) return fail(payload.error());
  // For an asset that is not an archive, the payload is the download itself, which already has a
  // guard; the empty path makes this one do nothing. Only a separately unpacked file is removed
  // here.
  RemoveOnExit removePayload(unpacked ? *payload : std::string());
  // Nothing replaces the program unless it is a program this machine can run.
  if (Status runnable = checkExecutableForThisMachine(*payload); !runnable)
    return failf("release asset {} is not a program for this machine: {}", quote(*assetName), runnable.error().text());

  // A replacement function in the settings takes the place of replaceExecutable; when it is empty
  // the built-in one runs.
  const ReplaceExecutableFunc& replace = updateSettings().replace;
  if (Status replaced = replace ? replace(*payload) : replaceExecutable(*payload); !replaced) return replaced;
  out << fmt::format("Updated {} to {}\n", name, shownTag);
  return {};
}

}  // namespace ferno
