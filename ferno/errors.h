#pragma once
#include <optional>
#include <ostream>
#include <string>

#include "support/error.h"

namespace ferno {

// A classified error: what the outside world sees of a failure.
struct FernoError {
  std::string Code;
  std::string Message;
  int ExitCode = 1;
};

// Wraps `cause` so that the chain yields the classification; its text is the message.
Error makeFernoError(FernoError classified, std::optional<Error> cause = std::nullopt);

// An error that ends the process with its own status and prints nothing.
struct SilentExit {
  int code = 1;
};
Error silentExitError(std::string text, int code);

// Classifies an error: a FernoError in the chain, else not authenticated, else an API error, else general.
FernoError ClassifyError(const Error& err);

// Prints the classified error as a text line or, for "json", as the error envelope; returns the status.
int FormatError(const std::optional<Error>& err, const std::string& format, std::ostream& out);

}  // namespace ferno
