#pragma once
// A jq program (the --jq flag) run by libjq, the reference jq engine, over one JSON document.
// Results are printed as the GitHub CLI prints them: each on its own line, a string as its raw text,
// anything else as JSON, compact or indented by two spaces. That JSON is this program's own (the
// escapes of JsonWriter: "<", ">" and "&" as \u003c, \u003e and \u0026; shortest round-trip numbers),
// with object members in the order jq holds them: the input's order, or the order a program's
// object construction gives. Not-a-number prints as null and the infinities as the largest finite
// numbers, as jq prints them.
#include <memory>
#include <string_view>

#include "support/error.h"
#include "support/json_writer.h"
#include "support/out_stream.h"

namespace ferno::output {

class JqProgram {
 public:
  // Compiles `text` (loading libjq on first use). Fails with jq's own messages, one per line
  // ("jq: error: syntax error, ... at <top-level>, line 1:\n<program>\njq: 1 compile error"), or
  // with "load libjq: ..." when the library is missing.
  static Result<JqProgram> compile(std::string_view text);

  JqProgram(JqProgram&&) noexcept;
  JqProgram& operator=(JqProgram&&) noexcept;
  ~JqProgram();

  // Runs the program over `json` (one JSON document) and writes its results to `out`. A runtime
  // error of the program fails with "jq: error: <message>" ("jq: error (not a string): <json>" for
  // an error value that is not a string; the message of halt_error likewise) after the results
  // that came before it; plain `halt` ends the results. A `json` that jq cannot read fails with
  // "jq: error: <jq's parse message>". Write failures fail with "write output: ...".
  Status run(std::string_view json, OutStream& out, JsonStyle style);

 private:
  struct State;
  explicit JqProgram(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace ferno::output
