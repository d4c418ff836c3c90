#pragma once
// Stored credentials as request credentials, and the errors that tell the user to log in.
#include <memory>
#include <string>
#include <string_view>

#include "config/hosts.h"
#include "config/manifest.h"
#include "http/authenticator.h"
#include "support/error.h"

namespace ferno::runtime {

// The not-authenticated marker: one process-wide value with the text "not authenticated", found by
// identity (ferno::is). Only NewNotAuthenticatedError wraps it; the error classifier maps any chain
// holding it to exit status 4.
extern const Error ErrNotAuthenticated;

// "not logged in to any <cli> host; run `<cli> auth login` to authenticate: not authenticated",
// wrapping ErrNotAuthenticated.
Error NewNotAuthenticatedError();

// "not authenticated to <host> (run: <cli> auth login --hostname <host>)"; a general error that
// does not wrap the marker.
Error notAuthenticatedToHost(std::string_view host);

// The variable whose token replaces the stored credential of the resolved host: the upper-cased CLI
// name followed by "_TOKEN" (VORN_TOKEN).
std::string tokenEnv(const config::CLIInfo& cli);

// "no credential for <host>; run `<cli> auth login --hostname <host>`: not authenticated", wrapping
// ErrNotAuthenticated: a host is named but has no secret to give.
Error noCredentialFor(std::string_view host);

// The credential applier of a stored entry by its auth type: empty or "bearer", "basic", "apikey";
// any other type fails with "unknown auth type: %q".
Result<std::shared_ptr<const http::Authenticator>> NewAuthFromHost(const config::HostEntry& entry);

}  // namespace ferno::runtime
