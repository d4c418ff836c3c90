#include "output/jq_program.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "output/write_all.h"
#include "support/ascii.h"
#include "support/jq_library.h"
#include "support/text.h"

namespace ferno::output {

struct JqProgram::State {
  const JqLibrary* lib = nullptr;
  jq_state* jq = nullptr;
  std::vector<std::string> messages;  // what libjq reported while compiling

  ~State() {
    if (jq) lib->teardown(&jq);
  }
};

namespace {

std::string_view stringOf(const JqLibrary& lib, jv value) {
  const char* text = lib.string_value(value);
  const int size = lib.string_length_bytes(lib.copy(value));
  return {text, static_cast<std::size_t>(size)};
}

// Writes `value` (consumed) as one JSON value. Containers are walked with a stack of their own, so
// the depth a program builds (`reduce range(1e5) as $i (null; [.])`) needs no deeper call stack.
void writeValue(const JqLibrary& lib, JsonWriter& w, jv value) {
  struct Frame {
    jv container;
    bool object;
    int pos;   // the object's iterator, or the array's next index
    int size;  // the array's length
  };
  std::vector<Frame> stack;
  auto emit = [&](jv v) {
    switch (lib.get_kind(v)) {
      case JV_KIND_ARRAY: {
        w.beginArray();
        const int size = lib.array_length(lib.copy(v));
        stack.push_back({v, false, 0, size});
        return;
      }
      case JV_KIND_OBJECT:
        w.beginObject();
        stack.push_back({v, true, lib.object_iter(v), 0});
        return;
      case JV_KIND_STRING: w.string(stringOf(lib, v)); break;
      case JV_KIND_NUMBER: {
        const double d = lib.number_value(v);
        if (std::isnan(d)) w.null();
        else if (std::isinf(d)) w.number(d > 0 ? DBL_MAX : -DBL_MAX);
        else w.number(d);
        break;
      }
      case JV_KIND_TRUE: w.boolean(true); break;
      case JV_KIND_FALSE: w.boolean(false); break;
      default: w.null(); break;
    }
    lib.free(v);
  };
  emit(value);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.object) {
      if (!lib.object_iter_valid(top.container, top.pos)) {
        w.endObject();
        lib.free(top.container);
        stack.pop_back();
        continue;
      }
      jv key = lib.object_iter_key(top.container, top.pos);
      jv member = lib.object_iter_value(top.container, top.pos);
      top.pos = lib.object_iter_next(top.container, top.pos);
      w.key(stringOf(lib, key));
      lib.free(key);
      emit(member);  // may grow the stack: `top` is not used after this
    } else {
      if (top.pos >= top.size) {
        w.endArray();
        lib.free(top.container);
        stack.pop_back();
        continue;
      }
      jv element = lib.array_get(lib.copy(top.container), top.pos++);
      emit(element);
    }
  }
}

// The compact JSON text of `value` (consumed).
std::string compactText(const JqLibrary& lib, jv value) {
  JsonWriter w(JsonStyle::Compact);
  writeValue(lib, w, value);
  return w.take();
}

// An error value of the program (consumed) as a message: jq's own wording without the input's
// position, which here is always the one document.
Error runtimeError(const JqLibrary& lib, jv message) {
  if (lib.get_kind(message) == JV_KIND_STRING) {
    std::string text(stringOf(lib, message));
    lib.free(message);
    return Error("jq: error: " + text);
  }
  return Error("jq: error (not a string): " + compactText(lib, message));
}

// After the last result: a halt_error with a non-zero status is a failure with its message (a
// string as it is, without its final line break); plain halt and halt_error(0) are not.
Status haltOutcome(const JqLibrary& lib, jq_state* jq) {
  if (!lib.halted(jq)) return {};
  jv code = lib.get_exit_code(jq);
  const bool failed = lib.get_kind(code) == JV_KIND_NUMBER && lib.number_value(code) != 0;
  lib.free(code);
  jv message = lib.get_error_message(jq);
  if (!failed) {
    lib.free(message);
    return {};
  }
  switch (lib.get_kind(message)) {
    case JV_KIND_STRING: {
      std::string text(stringOf(lib, message));
      lib.free(message);
      while (!text.empty() && text.back() == '\n') text.pop_back();
      return fail(Error(text.empty() ? std::string("jq: halt_error") : text));
    }
    case JV_KIND_INVALID: lib.free(message); return fail(Error("jq: halt_error"));
    default: return fail(Error("jq: error (not a string): " + compactText(lib, message)));
  }
}

void collectMessage(void* data, jv message) {
  auto* target = static_cast<std::pair<const JqLibrary*, std::vector<std::string>*>*>(data);
  const JqLibrary& lib = *target->first;
  std::string text = lib.get_kind(message) == JV_KIND_STRING ? std::string(stringOf(lib, message))
                                                             : compactText(lib, lib.copy(message));
  lib.free(message);
  // jq pads the program line it quotes with blanks.
  std::vector<std::string> lines;
  for (std::string_view line : splitString(text, "\n")) lines.emplace_back(trimTrailingAsciiSpace(line));
  target->second->push_back(joinStrings(lines, "\n"));
}

}  // namespace

JqProgram::JqProgram(std::unique_ptr<State> state) : state_(std::move(state)) {}
JqProgram::JqProgram(JqProgram&&) noexcept = default;
JqProgram& JqProgram::operator=(JqProgram&&) noexcept = default;
JqProgram::~JqProgram() = default;

Result<JqProgram> JqProgram::compile(std::string_view text) {
  auto lib = jqLibrary();
  if (!lib) return fail(lib.error());
  auto state = std::make_unique<State>();
  state->lib = *lib;
  state->jq = state->lib->init();
  if (!state->jq) return fail(Error("jq: out of memory"));
  // libjq has no search path or origin of its own and asserts when a module directive needs one:
  // an empty path and origin make such a program a compile error ("module not found").
  state->lib->set_attr(state->jq, state->lib->string("JQ_LIBRARY_PATH"), state->lib->array());
  state->lib->set_attr(state->jq, state->lib->string("JQ_ORIGIN"), state->lib->string(""));
  // libjq 1.6 leaves these callbacks unset, and input and debug would call what the memory held:
  // none makes input end ("No more inputs") and debug pass its value on.
  state->lib->set_input_cb(state->jq, nullptr, nullptr);
  state->lib->set_debug_cb(state->jq, nullptr, nullptr);
  std::pair<const JqLibrary*, std::vector<std::string>*> sink{state->lib, &state->messages};
  state->lib->set_error_cb(state->jq, &collectMessage, &sink);
  const std::string program(text);  // libjq takes a NUL-terminated text
  const bool compiled = state->lib->compile(state->jq, program.c_str()) != 0;
  state->lib->set_error_cb(state->jq, nullptr, nullptr);
  if (!compiled) {
    if (state->messages.empty()) return fail(Error("jq: compile error"));
    return fail(Error(joinStrings(state->messages, "\n")));
  }
  state->messages.clear();
  return JqProgram(std::move(state));
}

Status JqProgram::run(std::string_view json, OutStream& out, JsonStyle style) {
  const JqLibrary& lib = *state_->lib;
  if (json.size() > static_cast<std::size_t>(INT_MAX)) return fail(Error("jq: error: input too large"));
  jv input = lib.parse_sized(json.data(), static_cast<int>(json.size()));
  if (lib.get_kind(input) == JV_KIND_INVALID) {
    Error error = runtimeError(lib, lib.invalid_get_msg(input));
    // jq quotes the whole input after its reason, which for an answer can be megabytes.
    const std::string& text = error.text();
    if (auto cut = text.find(" (while parsing '"); cut != std::string::npos) return fail(Error(text.substr(0, cut)));
    return fail(error);
  }

  lib.start(state_->jq, input, 0);
  for (;;) {
    jv result = lib.next(state_->jq);
    const jv_kind kind = lib.get_kind(result);
    if (kind == JV_KIND_INVALID) {
      if (lib.invalid_has_msg(lib.copy(result))) return fail(runtimeError(lib, lib.invalid_get_msg(result)));
      lib.free(result);
      return haltOutcome(lib, state_->jq);
    }
    if (kind == JV_KIND_STRING) {
      out.write(stringOf(lib, result)).put('\n');
      lib.free(result);
    } else {
      JsonWriter w(style, out);
      writeValue(lib, w, result);
      w.newline();
      if (!w.flush()) return fail(writeError());
    }
    if (!out) return fail(writeError());
  }
}

}  // namespace ferno::output
