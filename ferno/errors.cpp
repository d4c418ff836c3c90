/*
 * Turns an Error into a code, a message and an exit status, and prints it. FormatError relies on
 * ClassifyError for all three and only chooses between a text line and a JSON envelope;
 * makeFernoError and silentExitError attach typed payloads that can be found again in an error
 * chain.
 */
#include "ferno/errors.h"

#include "http/http_error.h"
#include "runtime/credentials.h"
#include "support/json_writer.h"
#include "support/out_stream.h"
#include "support/quote.h"

namespace ferno {

Error makeFernoError(FernoError classified) {
  // Copied before `classified` is moved into the payload, because reading Message in the same call
  // could find it already moved from.
  std::string text = classified.Message;
  std::vector<Error> causes;
  if (classified.cause) causes.push_back(*classified.cause);
  return Error::typed(std::move(classified), std::move(text), std::move(causes));
}

Error silentExitError(std::string text, int code) { return Error::typed(SilentExit{code}, std::move(text)); }

std::optional<FernoError> ClassifyError(const std::optional<Error>& err) {
  if (!err) return std::nullopt;
  // The order decides the result: an explicit classification wins, and a chain holding both
  // ErrNotAuthenticated and an HTTPError gets exit status 4, not 3.
  if (const FernoError* found = find<FernoError>(*err)) return *found;
  if (is(*err, runtime::ErrNotAuthenticated)) return FernoError{"not_authenticated", err->text(), 4, err};
  if (find<http::HTTPError>(*err)) return FernoError{"api_error", err->text(), 3, err};
  return FernoError{"general", err->text(), 1, err};
}

int FormatError(const std::optional<Error>& err, const std::string& format, OutStream& out, const Palette* colour) {
  std::optional<FernoError> classified = ClassifyError(err);
  if (!classified) return 0;
  if (format == "json") {
    JsonWriter w(JsonStyle::Indented);
    w.beginObject().key("error").beginObject();
    w.key("code").string(classified->Code).key("message").string(classified->Message);
    w.endObject().endObject().newline();
    out << w.str();
  } else {
    // Messages carry server answers and file contents; the envelope above stays exact.
    if (colour) out << colour->Error << "Error:" << colour->Reset << ' ';
    else out << "Error: ";
    out << terminalSafe(classified->Message, LineBreaks::Keep) << '\n';
  }
  out.flush();
  return classified->ExitCode;
}

}  // namespace ferno
