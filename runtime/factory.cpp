/*
 * Assembles the Factory that real runs use and gives the accessors through which callers read
 * members that may be unset. newFactory stores functions for the hosts, terminal check, colours,
 * pager and token, so each is looked up when called, while the clock and keyring are obtained
 * once. The accessors replace an empty member with a neutral result, such as a null pointer or an
 * empty string.
 */
#include "runtime/factory.h"

#include "runtime/credentials.h"
#include "support/env.h"
#include "support/terminal.h"

namespace ferno::runtime {
namespace {

// Lets keyringOf return a reference in every case: callers get an ordinary error instead of having
// to test for null.
class NoKeyring final : public SecretStore {
 public:
  Status store(const SecretItem&, std::string_view, std::string_view) const override {
    return fail("store in keyring: no keyring");
  }
  Result<std::optional<std::string>> lookup(const SecretItem&) const override {
    return fail("read from keyring: no keyring");
  }
  Status clear(const SecretItem&) const override { return fail("delete from keyring: no keyring"); }
};

}  // namespace

const Palette* colourOf(const Factory& f, const OutStream& stream) {
  return f.Colour ? f.Colour(stream.descriptor()) : nullptr;
}

Status writePaged(const Factory& f, OutStream& out, const std::function<Status()>& write) {
  std::unique_ptr<Pager> pager = f.StartPager ? f.StartPager(out) : nullptr;
  Status written = write();
  if (!pager) return written;
  // Has to come before the check of `out`, so that the stream's state is judged after the pager
  // has ended.
  pager->finish();
  // Quitting the pager early breaks `out` and makes `write` fail; that counts as success. A
  // failure while `out` is still good is a real one and is returned.
  return written || !out.good() ? Status{} : written;
}

std::string envToken(const Factory& f) { return f.EnvToken ? f.EnvToken() : std::string(); }

const SecretStore& keyringOf(const Factory& f) {
  // Static, so the returned reference stays valid after the call.
  static const NoKeyring none;
  return f.Keyring ? *f.Keyring : none;
}

std::shared_ptr<http::Transport> baseTransport(const Factory& f) { return f.Transport ? f.Transport() : nullptr; }

std::shared_ptr<Factory> newFactory(std::shared_ptr<config::Manifest> manifest, OutStream& out, OutStream& err,
                                    InStream& in) {
  auto f = std::make_shared<Factory>();
  // The streams are kept as plain pointers, so they must outlive the Factory.
  f->Out = &out;
  f->Err = &err;
  f->In = &in;
  f->Manifest = std::move(manifest);
  f->Hosts = [] { return config::LoadHosts(); };
  f->Clock = Clock::system();
  f->IsTerminal = [](int fd) { return isTerminal(fd); };
  f->Colour = [](int fd) { return paletteFor(isTerminal(fd)); };
  f->StartPager = [](OutStream& out) -> std::unique_ptr<Pager> {
    // Only the process's standard output is redirected into a pager.
    if (out.descriptor() != 1 || !isTerminal(1)) return nullptr;
    const std::optional<std::string> command = pagerCommand();
    return command ? Pager::start(*command, out) : nullptr;
  };
  // The variable's name is worked out now, from the manifest moved into `f` above; its value is
  // read at each call. Capturing `f` itself would make it own itself and never be freed.
  f->EnvToken = [name = tokenEnv(f->Manifest->CLI)] { return envValue(name); };
  f->Keyring = secretService();
  return f;
}

}  // namespace ferno::runtime
