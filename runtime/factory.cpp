#include "runtime/factory.h"

#include "support/terminal.h"

namespace ferno::runtime {

std::shared_ptr<http::Transport> baseTransport(const Factory& f) { return f.Transport ? f.Transport() : nullptr; }

std::shared_ptr<Factory> newFactory(std::shared_ptr<config::Manifest> manifest, OutStream& out, OutStream& err,
                                    InStream& in) {
  auto f = std::make_shared<Factory>();
  f->Out = &out;
  f->Err = &err;
  f->In = &in;
  f->Manifest = std::move(manifest);
  f->Hosts = [] { return config::LoadHosts(); };
  f->Clock = Clock::system();
  f->IsTerminal = [](int fd) { return isTerminal(fd); };
  return f;
}

}  // namespace ferno::runtime
