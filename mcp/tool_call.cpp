#include "mcp/tool_call.h"

#include <algorithm>

#include "mcp/tool_schema.h"
#include "runtime/operation.h"
#include "support/json_value.h"
#include "support/json_writer.h"
#include "support/utf8.h"

namespace ferno::mcp {
namespace {

using catalog::CatalogCommand;
using catalog::CatalogFlag;

// JSON Schema's name of the type a value needs, for messages.
std::string_view wantedType(std::string_view valueType) {
  if (valueType == "bool") return "a boolean";
  if (valueType == "int64") return "an integer";
  if (valueType == "float64") return "a number";
  return "a string";
}

// The flag text of a parameter's value; nullopt when the JSON type is not the parameter's.
std::optional<std::string> flagValue(const rapidjson::Value& v, std::string_view valueType) {
  if (valueType == "bool") return v.IsBool() ? std::optional<std::string>(v.GetBool() ? "true" : "false") : std::nullopt;
  if (valueType == "int64" || valueType == "float64") {
    if (!v.IsNumber() || (valueType == "int64" && !v.IsInt64())) return std::nullopt;
    return toJSON(v, JsonStyle::Compact, JsonNumbers::KeepIntegers);
  }
  return v.IsString() ? std::optional<std::string>(std::string(stringOf(v))) : std::nullopt;
}

// A call's jq program is the agent's, and the server's environment (where the token variable may
// be) and files are not the agent's to read: env and $ENV are empty, and inside the parentheses a
// module directive (the only way jq reads a file) is a syntax error. The closing one is on a line
// of its own so that a final comment cannot hide it; the program's first line stays line 1.
std::string confinedJq(std::string_view program) {
  if (program.empty()) return {};  // no program, as the flag takes an empty value
  return fmt::format("def env: {{}}; {{}} as $ENV | ({}\n)", program);
}

}  // namespace

Result<CommandLine> commandLine(const CatalogCommand& entry, const rapidjson::Value* arguments) {
  CommandLine line;
  line.Args = entry.Path;
  if (!arguments) return line;
  if (!arguments->IsObject()) return fail("arguments must be an object");
  const std::vector<ControlArgument> controls = controlArguments(entry);
  for (const rapidjson::Value::Member* member : sortedMembers(*arguments)) {
    const std::string name(stringOf(member->name));
    const rapidjson::Value& value = member->value;
    if (value.IsNull()) continue;
    if (auto flag = std::ranges::find(entry.Flags, name, &CatalogFlag::Flag); flag != entry.Flags.end()) {
      std::optional<std::string> text = flagValue(value, flag->Type);
      if (!text) return failf("argument {} must be {}", name, wantedType(flag->Type));
      line.Args.push_back(fmt::format("--{}={}", flag->Flag, *text));
      continue;
    }
    if (name == "body" && takesBody(entry)) {
      if (runtime::supportsJSONBodyBuilder(entry.Body->MediaType)) {
        line.Stdin = toJSON(value, JsonStyle::Compact, JsonNumbers::KeepIntegers);
      } else {
        if (!value.IsString()) return failf("argument body must be a string ({} text)", entry.Body->MediaType);
        line.Stdin = std::string(stringOf(value));
      }
      line.Args.push_back(fmt::format("--{}=-", bodyFileFlag(entry)));
      continue;
    }
    auto control = std::ranges::find(controls, std::string_view(name), &ControlArgument::Name);
    if (control == controls.end()) return failf("unknown argument \"{}\" for {}", name, toolName(entry.Path));
    const std::string flag = controlFlag(entry, *control);
    switch (control->Kind) {
      case ControlKind::MaxPages:
        if (!value.IsInt64()) return failf("argument {} must be an integer", name);
        line.Args.push_back(fmt::format("--{}={}", flag, value.GetInt64()));
        break;
      case ControlKind::Jq:
        if (!value.IsString()) return failf("argument {} must be a string", name);
        line.Args.push_back(fmt::format("--{}={}", flag, confinedJq(stringOf(value))));
        break;
      default:
        if (!value.IsBool()) return failf("argument {} must be a boolean", name);
        if (value.GetBool()) line.Args.push_back("--" + flag);
        break;
    }
  }
  return line;
}

std::string callResult(const CallOutcome& outcome) {
  JsonWriter w(JsonStyle::Compact);
  w.beginObject().key("content").beginArray().beginObject().key("type").string("text").key("text");
  if (outcome.Failure) {
    const CallFailure& failure = *outcome.Failure;
    w.string(failure.Message).endObject().endArray();
    w.key("structuredContent").beginObject().key("error").beginObject().key("kind").string(failure.Kind);
    if (failure.Status != 0) w.key("status").integer(failure.Status);
    w.key("message").string(failure.Message).endObject().endObject();
    w.key("isError").boolean(true).endObject();
    return w.take();
  }
  const std::string& out = outcome.Out;
  if (!utf8::valid(out)) {
    w.string(fmt::format("The answer is {} bytes of binary data, not shown.", out.size())).endObject().endArray();
    w.key("isError").boolean(false).endObject();
    return w.take();
  }
  w.string(out).endObject().endArray();
  if (Result<rapidjson::Document> doc = decodeJSON(out)) {
    w.key("structuredContent");
    if (doc->IsObject()) {
      w.value(*doc, JsonNumbers::KeepIntegers);
    } else {
      w.beginObject().key("result").value(*doc, JsonNumbers::KeepIntegers).endObject();
    }
  }
  w.key("isError").boolean(false).endObject();
  return w.take();
}

}  // namespace ferno::mcp
