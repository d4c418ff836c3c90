#pragma once
// The program's standard streams, written and read straight through descriptors 0, 1 and 2.
#include "support/in_stream.h"
#include "support/out_stream.h"

namespace ferno {

// Standard output, gathered in a buffer of 64 KB and flushed when the program exits normally; flush it
// yourself before _exit or _Exit.
OutStream& standardOutput();
// Standard error, written at every operation so that nothing is lost when the process dies, after
// what standard output holds.
OutStream& standardError();
InStream& standardInput();

}  // namespace ferno
