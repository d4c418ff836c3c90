/*
 * Sends a command's JSON to its output, either as it stands or through the --jq program.
 * checkJqFlag compiles that program ahead of the command, and printJSONResult later gets the same
 * compiled program from the cache in programFor. The stream overload and printJSONAnswer both end
 * in the text overload, which runs the program and flushes the output.
 */
#include "output/json_result.h"

#include <optional>
#include <string>
#include <utility>

#include "cli/global_flags.h"
#include "output/jq_program.h"
#include "output/write_all.h"
#include "support/json_value.h"
#include "support/json_writer.h"
#include "support/terminal.h"

namespace ferno::output {
namespace {

constexpr std::string_view kOutputFlag = "output";

// The program of this invocation, compiled once: libjq compiles its builtins with every program
// (about 20 ms), and the program is compiled before the command runs and used when it prints.
Result<JqProgram*> programFor(const std::string& text) {
  static std::optional<std::pair<std::string, JqProgram>> compiled;
  if (!compiled || compiled->first != text) {
    // Emptied before compiling, so a failed compile leaves no stale program behind. Pointers
    // returned for an earlier, different text end here.
    compiled.reset();
    auto program = JqProgram::compile(text);
    if (!program) return fail(program.error());
    compiled.emplace(text, std::move(*program));
  }
  return &compiled->second;
}

JsonStyle styleFor(const OutStream& out) {
  return isTerminal(out.descriptor()) ? JsonStyle::Indented : JsonStyle::Compact;
}

}  // namespace

bool jqRequested(const cli::Command& cmd) { return !cli::globalFlags(cmd).jq.empty(); }

Status checkJqFlag(const cli::Command& cmd) {
  const cli::GlobalFlags& global = cli::globalFlags(cmd);
  if (global.jq.empty()) return {};
  // Only an -o that was actually given conflicts; a default other than json passes. An explicit
  // empty value conflicts too and is shown as "" in the message.
  if (cmd.flagChanged(kOutputFlag) && global.output != "json")
    return failf("--jq cannot be used with -o {}", global.output.empty() ? "\"\"" : global.output);
  // The pointer is not needed here, but the compiled program stays cached for printing.
  auto program = programFor(global.jq);
  if (!program) return fail(program.error());
  return {};
}

Status printJSONResult(const cli::Command& cmd, std::string_view json) {
  const cli::GlobalFlags& global = cli::globalFlags(cmd);
  OutStream& out = cmd.out();
  if (global.jq.empty()) {
    if (auto sent = writeAll(out, json); !sent) return sent;
  } else {
    auto program = programFor(global.jq);
    if (!program) return fail(program.error());
    if (auto ran = (*program)->run(json, out, styleFor(out)); !ran) {
      // The result of this flush is ignored so that the program's own error is the one reported.
      out.flush();  // the results before the error stay on the output, as with jq
      return ran;
    }
  }
  if (!out.flush()) return fail(writeError());
  return {};
}

Status printJSONResult(const cli::Command& cmd, const std::function<Status(OutStream&)>& write) {
  // On this path the flush is left to `write` or the caller.
  if (!jqRequested(cmd)) return write(cmd.out());
  // The program needs the whole document as one text, so it is collected in memory first; if
  // `write` fails, nothing has been printed.
  StringOutStream text;
  if (auto written = write(text); !written) return written;
  return printJSONResult(cmd, text.str());
}

Status printJSONAnswer(const cli::Command& cmd, std::string_view body, std::string_view mediaType) {
  // Returns before decoding, so the program does not run at all for an empty answer.
  if (body.empty()) return {};
  auto doc = decodeJSON(body);
  if (!doc) {
    if (mediaType.empty()) return fail(Error("--jq needs a JSON answer, but the answer is not JSON (no media type given)"));
    return failf("--jq needs a JSON answer, but the answer is {}", mediaType);
  }
  return printJSONResult(cmd, toJSON(*doc, JsonStyle::Compact));
}

}  // namespace ferno::output
