#pragma once
// Whether a descriptor is a terminal: decides prompts and status lines meant only for people.

namespace ferno {

bool isTerminal(int fd);

}  // namespace ferno
