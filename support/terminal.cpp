/*
 * Negative descriptors count as no terminal without asking isatty.
 */
#include "support/terminal.h"

#include <unistd.h>

namespace ferno {

bool isTerminal(int fd) { return fd >= 0 && ::isatty(fd) == 1; }

}  // namespace ferno
