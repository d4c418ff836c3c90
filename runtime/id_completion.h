#pragma once
// Completion of resource ids: a flag that names a resource is offered the ids that a list
// operation returns, asked of the resolved host while the shell completes (never while a command
// runs). Whatever goes wrong, the shell is offered nothing and nothing is printed.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "model/operation_source.h"
#include "runtime/build_defaults.h"

namespace ferno::runtime {

// The whole time a completion may take, host and credential look-up included: a shell that waits
// longer for a Tab feels broken.
inline constexpr std::chrono::milliseconds kIdCompletionTimeLimit{2000};

// The ids of `list`'s answer as `hint` finds them ("id" or "id\tdescription"), asked with the
// host, stored credential and transport `hooks` give for `cmd` (no refresh, so the hosts file is
// never written; a host without a credential is never asked). The list's path parameters take the
// values of `cmd`'s flags of the same names. One request, no retries, at most `limit` in all;
// empty on any failure.
std::vector<std::string> completeIds(cli::Command& cmd, const OperationRunHooks& hooks, const CommandSpec& list,
                                     const model::IdCompletionHint& hint,
                                     std::chrono::nanoseconds limit = kIdCompletionTimeLimit);

// The ids in a list operation's answer `body`. Only ids that a shell takes as one word without
// quoting are kept (letters, digits and -._~@+,/:%=^): the shell puts a candidate on the command
// line as it is, so an id from the server must not be able to add shell syntax there (nor a "~" that
// bash expands: at the start, or after "=" or ":"). A
// description loses its control characters and is cut to a short line.
std::vector<std::string> idsInAnswer(std::string_view body, const model::IdCompletionHint& hint);

}  // namespace ferno::runtime
