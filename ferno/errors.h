#pragma once
#include <optional>
#include <string>

#include "support/error.h"
#include "support/out_stream.h"
#include "support/palette.h"

namespace ferno {

// A classified error: what the outside world sees of a failure. Carried as the payload of an Error
// whose text is Message and whose cause is the classified error.
struct FernoError {
  std::string Code;
  std::string Message;
  int ExitCode = 1;
  std::optional<Error> cause;
};

// The Error carrying `classified`; its text is the message and it wraps the cause, when there is one.
Error makeFernoError(FernoError classified);

// An error that ends the process with its own status and prints nothing.
struct SilentExit {
  int code = 1;
};
Error silentExitError(std::string text, int code);

// A FernoError anywhere in the chain as it stands; else "not_authenticated" (4), "api_error" (3) or
// "general" (1) with the whole error's text. Nothing for no error.
std::optional<FernoError> ClassifyError(const std::optional<Error>& err);

// Prints the classified error as "Error: <message>" (control characters escaped, line breaks kept) or, for the format "json", as the JSON error
// envelope; returns the exit status (0 and nothing printed for no error).
int FormatError(const std::optional<Error>& err, const std::string& format, OutStream& out,
                const Palette* colour = nullptr);

}  // namespace ferno
