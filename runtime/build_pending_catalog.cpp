// Placeholder until the catalog lands: operation commands carry no catalog entry yet. Delete with its
// block in build_pending.h when AttachCatalogCommand is defined.
#include "runtime/build_pending.h"

namespace ferno::runtime {

void AttachCatalogCommand(cli::Command&, std::string_view, const CommandSpec&) {}

}  // namespace ferno::runtime
