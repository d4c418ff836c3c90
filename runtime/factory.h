#pragma once
// What commands depend on beyond their flags and arguments, made once by the runner and handed to
// NewApp: each command takes the members it needs, so tests replace a dependency (a hosts file, a
// transport, a clock, a terminal answer) instead of steering HOME and the environment. Members that
// cost something to make are functions, called when a command first needs them.
#include <functional>
#include <memory>
#include <string>

#include "config/hosts.h"
#include "config/manifest.h"
#include "http/request.h"
#include "support/clock.h"
#include "support/error.h"
#include "support/in_stream.h"
#include "support/out_stream.h"
#include "support/pager.h"
#include "support/palette.h"
#include "support/secret_service.h"

namespace ferno::catalog {
class CatalogTables;
}
namespace ferno::cli {
class Command;
}

namespace ferno::runtime {

// Build version strings; the entry point's non-empty values replace these.
struct BuildStrings {
  std::string version = "dev";
  std::string commit = "none";
  std::string date = "unknown";
};

struct Factory;

// Hangs a build's modules under the root; they take their dependencies from `f`.
using MountFunc = std::function<Status(cli::Command& root, const std::shared_ptr<const Factory>& f)>;

struct Factory {
  // The streams the root command writes to and reads from.
  OutStream* Out = nullptr;
  OutStream* Err = nullptr;
  InStream* In = nullptr;
  // The program's manifest (NewApp also makes it the process's active one).
  std::shared_ptr<config::Manifest> Manifest;
  BuildStrings Build;
  // The hosts store: the hosts file, read again at every call (another process may have saved).
  std::function<Result<config::Hosts>()> Hosts;
  // The connection layer under every API client; empty, or returning nullptr: the built-in curl
  // transport.
  std::function<std::shared_ptr<http::Transport>()> Transport;
  std::shared_ptr<const ferno::Clock> Clock;
  // Whether a descriptor is a terminal: decides prompts and anything else meant only for people.
  std::function<bool(int fd)> IsTerminal;
  // The colours for text written to a descriptor, or nullptr for plain text (not a terminal,
  // NO_COLOR, ...). Empty function: always plain.
  std::function<const Palette*(int fd)> Colour;
  // A pager for output written to `out`, or nullptr for direct output (not a terminal, paging
  // off, a pager that cannot start). Empty function: never a pager.
  std::function<std::unique_ptr<Pager>(OutStream& out)> StartPager;
  // The agent catalog's tables, which the program carries; empty, or returning nullptr: a catalog
  // without entries.
  std::function<const catalog::CatalogTables*()> Catalog;
  // The token that replaces the stored credential of the resolved host (VORN_TOKEN), read when
  // asked; "" when there is none (unset or empty). Empty function: none.
  std::function<std::string()> EnvToken;
  // Where the secrets of keyring entries live. nullptr: no keyring (every use fails).
  std::shared_ptr<const SecretStore> Keyring;
  // The modules the runner mounts, set by the program's entry point; a command that runs the
  // program again in-process, with streams of its own, builds the same tree from it. Empty: no
  // modules.
  MountFunc Mount;
};

// f.Colour for the stream's descriptor, or nullptr without one.
const Palette* colourOf(const Factory& f, const OutStream& stream);

// Runs `write` (which writes to `out`) through f's pager when there is one for `out`. A pager the
// person quit before the end is not a failure.
Status writePaged(const Factory& f, OutStream& out, const std::function<Status()>& write);

// f.EnvToken(), or "" without one.
std::string envToken(const Factory& f);
// f.Keyring, or a keyring that refuses every use with "no keyring".
const SecretStore& keyringOf(const Factory& f);

// The base transport `f` gives; nullptr for the built-in one.
std::shared_ptr<http::Transport> baseTransport(const Factory& f);

// The real parts for `manifest`: the given streams, the hosts file of the configuration folder
// (config::LoadHosts), the built-in transport, the system clock, isatty, no carried catalog, the
// token variable of the environment and the desktop's Secret Service.
std::shared_ptr<Factory> newFactory(std::shared_ptr<config::Manifest> manifest, OutStream& out, OutStream& err,
                                    InStream& in);

}  // namespace ferno::runtime
