#pragma once
// Request bodies from the command line: a whole file (or standard input), `--set`/`--set-json`/
// `--set-str` entries with dotted paths, and fixed JSON envelopes that the user's fields are merged into.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>
#include <rapidjson/document.h>

#include "runtime/nested_path.h"
#include "runtime/operation_value.h"
#include "support/error.h"
#include "support/in_stream.h"

namespace ferno::runtime {

// "-" reads `in` (the command's standard input) to its end; any other path names a file read whole.
// Either is refused when larger than kMaxInputFileBytes.
Result<std::string> ReadBody(std::string_view path, InStream& in);

// Body and secret files, and standard input read in their place, are held in memory whole (and
// copied while a body is built), so a larger one is refused with an error; far above any request
// body this API takes.
inline constexpr std::size_t kMaxInputFileBytes = std::size_t{128} << 20;

struct SetEntry {
  std::string key;
  std::string value;
};

// Splits "key=value" at the first "="; `flagName` ("--set", "--set-json" or "--set-str") only serves
// the messages.
Result<SetEntry> parseSet(std::string_view entry, std::string_view flagName);

// null, true/false, [] (empty array), a 64-bit integer, a float, else the text itself.
rapidjson::Value inferValue(std::string_view text, JSONAllocator& allocator);

// A compact JSON object built from the entries: every --set (inferred types) in order, then every
// --set-json (one JSON document each) in order, then every --set-str (texts) in order. A --set-json
// value that does not decode fails with "invalid --set-json \"<entry>\": invalid JSON: ...".
Result<std::string> buildBodyFromSet(const std::vector<std::string>& sets,
                                     const std::vector<std::string>& setStrs,
                                     const std::vector<std::string>& setJSONs = {});

// The --file JSON object with the entries applied on top of it as buildBodyFromSet applies them.
// Fails with "invalid --file JSON: <reason>" when the file does not decode, and with "--file must
// hold a JSON object to combine with --set or --set-str" when it holds anything else (a blank file
// included).
Result<std::string> buildBodyOnFile(std::string_view file, const std::vector<std::string>& sets,
                                    const std::vector<std::string>& setStrs,
                                    const std::vector<std::string>& setJSONs = {});

// The template object with the file's JSON, the variables and the set entries written into it (under
// `mergePath` when it is not empty).
Result<std::string> buildEnvelopeBody(std::string_view bodyTemplate, std::string_view mergePath,
                                      const std::map<std::string, OperationValue>& variables,
                                      const std::vector<std::string>& sets,
                                      const std::vector<std::string>& setStrs, std::string_view file,
                                      bool fileGiven, const std::vector<std::string>& setJSONs = {});

}  // namespace ferno::runtime
