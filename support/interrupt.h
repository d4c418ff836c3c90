#pragma once
// Ctrl-C for the whole process. While a command runs, the first interrupt is noted here and cancels
// the command's context, so every wait and every read that waits for a person ends within a short
// slice; a second interrupt ends the process the usual way.
#include <atomic>

#include "support/error.h"

namespace ferno {

// Installs the handler for SIGINT; `cancelFlag` (a context's cancel flag, may be null) is set by it.
// removeInterruptHandler() puts the previous handler back.
void installInterruptHandler(std::atomic<bool>* cancelFlag);
void removeInterruptHandler();

// Whether an interrupt arrived since the handler was installed.
bool interruptRequested() noexcept;

// Waits until `fd` has input (or its end), looking for an interrupt between short slices; fails
// with "interrupted" once one arrived.
Status waitForInput(int fd);

}  // namespace ferno
