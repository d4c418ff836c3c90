/*
 * Describes catalog commands as tools, each with a JSON Schema for its arguments, and selects
 * which table rows become tools. toolsListResult joins the tools into one result, building a tool
 * through writeTool and writeInputSchema where the row carries no text of its own.
 * controlArguments, takesBody and the flag name helpers also serve commandLine, which turns a call
 * back into flags, so the arguments a schema offers and those a call may use come from the same
 * rules.
 */
#include "mcp/tool_schema.h"

#include <algorithm>

#include "runtime/control_flags.h"
#include "runtime/operation.h"
#include "support/number_parse.h"
#include "support/text.h"

namespace ferno::mcp {
namespace {

using catalog::CatalogCommand;
using catalog::CatalogFlag;
using catalog::SchemaSpec;

// Each entry pairs the argument name a caller sees with the base of its command-line flag:
// all_pages becomes --all. The order here is the order in the schema.
constexpr ControlArgument kControls[] = {
    {"dry_run", "dry-run", ControlKind::DryRun},   {"all_pages", "all", ControlKind::AllPages},
    {"max_pages", "max-pages", ControlKind::MaxPages}, {"wait", "wait", ControlKind::Wait},
    {"jq", "jq", ControlKind::Jq},
};

// Paging arguments need an operation with pagination, and wait depends on the HTTP method; dry_run
// and jq fit every command.
bool applies(const CatalogCommand& entry, ControlKind kind) {
  switch (kind) {
    case ControlKind::AllPages:
    case ControlKind::MaxPages:
      return entry.Output.Pagination.has_value();
    case ControlKind::Wait:
      return runtime::methodSupportsWait(entry.HTTP.Method);
    case ControlKind::DryRun:
    case ControlKind::Jq:
      return true;
  }
  return false;
}

bool hasParameter(const CatalogCommand& entry, std::string_view name) {
  return std::ranges::any_of(entry.Flags, [&](const CatalogFlag& f) { return f.Flag == name; });
}

// The parameter types of the operation model as JSON Schema names them.
std::string_view schemaType(std::string_view valueType) {
  // wantedType and flagValue in the call code tell the same type names apart, with string as the
  // fallback too. A new type has to be added in all of them, or the schema promises what a call
  // refuses.
  if (valueType == "bool") return "boolean";
  if (valueType == "int64") return "integer";
  if (valueType == "float64") return "number";
  return "string";
}

// Defaults are stored as text and written in the parameter's own JSON type: "20" for an int64
// becomes 20, "true" for a bool becomes true. Text that does not parse falls through to a string,
// because the key is already written and needs a value.
void writeDefault(JsonWriter& w, const CatalogFlag& flag) {
  w.key("default");
  if (flag.Type == "bool")
    if (Result<bool> b = parseBool(flag.Default)) {
      w.boolean(*b);
      return;
    }
  if (flag.Type == "int64")
    if (Result<std::int64_t> n = parseInt64(flag.Default)) {
      w.integer(*n);
      return;
    }
  w.string(flag.Default);
}

void writeParameter(JsonWriter& w, const CatalogFlag& flag) {
  w.key(flag.Flag).beginObject().key("type").string(schemaType(flag.Type));
  std::string description = flag.Help;
  // A parameter with input modes is marked as a secret in its description; the two spellings avoid
  // a leading space when there is no help text.
  if (!flag.InputModes.empty()) description += description.empty() ? "A secret." : " A secret.";
  if (!description.empty()) w.key("description").string(description);
  if (!flag.Enum.empty()) {
    w.key("enum").beginArray();
    for (const std::string& member : flag.Enum) w.string(member);
    w.endArray();
  }
  // An empty default means the parameter has none, so no default is written.
  if (!flag.Default.empty()) writeDefault(w, flag);
  if (!flag.Format.empty()) w.key("format").string(flag.Format);
  w.endObject();
}

// A node of the operation's schema tree. A node that only refers to a published schema accepts any
// JSON and names the schema.
void writeSchemaNode(JsonWriter& w, const SchemaSpec& node, std::string_view description = {}) {
  // Calls itself for properties and items, and ends at nodes that have neither. Empty parts are
  // left out, so a node with nothing set becomes {}, which accepts any JSON. Only the root gets
  // the caller's description; nested nodes have at most the sentence about their reference.
  w.beginObject();
  if (!node.Type.empty()) w.key("type").string(node.Type);
  std::string text(description);
  if (!node.Ref.empty()) text += (text.empty() ? "" : " ") + fmt::format("Described by the schema {}.", node.Ref);
  if (!text.empty()) w.key("description").string(text);
  if (!node.Properties.empty()) {
    w.key("properties").beginObject();
    for (const catalog::SchemaProperty& property : node.Properties) {
      w.key(property.Name);
      writeSchemaNode(w, property.Schema);
    }
    w.endObject();
  }
  if (!node.Required.empty()) {
    w.key("required").beginArray();
    for (const std::string& name : node.Required) w.string(name);
    w.endArray();
  }
  if (node.Items) {
    w.key("items");
    writeSchemaNode(w, *node.Items);
  }
  w.endObject();
}

// Callers check takesBody first: it ensures that the entry has a body and that no parameter
// already uses the key "body".
void writeBody(JsonWriter& w, const catalog::CatalogBody& body) {
  const std::string mediaType = body.MediaType.empty() ? "application/json" : body.MediaType;
  w.key("body");
  // Asks with the media type as stored, not the filled-in one, just as commandLine does. Both must
  // take the same branch, or the schema would ask for a string where the call expects JSON, or the
  // reverse.
  if (!runtime::supportsJSONBodyBuilder(body.MediaType)) {
    w.beginObject().key("type").string("string");
    std::string description = fmt::format("The request body as {} text, sent as it is.", mediaType);
    // A string type has no properties to describe, so the top-level field names go into the text,
    // as in " Fields: name, size. Required: name."
    if (body.Schema && !body.Schema->Properties.empty()) {
      std::vector<std::string> fields;
      for (const catalog::SchemaProperty& property : body.Schema->Properties) fields.push_back(property.Name);
      description += fmt::format(" Fields: {}.", joinStrings(fields, ", "));
      if (!body.Schema->Required.empty()) description += fmt::format(" Required: {}.", joinStrings(body.Schema->Required, ", "));
    }
    w.key("description").string(description);
    w.endObject();
    return;
  }
  const std::string description = fmt::format("The request body ({}).", mediaType);
  // Without a schema the node holds only the description, so any JSON value is accepted as the
  // body.
  if (body.Schema) writeSchemaNode(w, *body.Schema, description);
  else writeSchemaNode(w, SchemaSpec{}, description);
}

void writeControl(JsonWriter& w, const ControlArgument& control) {
  w.key(control.Name).beginObject();
  switch (control.Kind) {
    case ControlKind::DryRun:
      w.key("type").string("boolean").key("description").string(
          "Return the request that would be sent, credentials masked, instead of sending it.");
      break;
    case ControlKind::AllPages:
      w.key("type").string("boolean").key("description").string("Fetch every page and return them as one list.");
      break;
    case ControlKind::MaxPages:
      w.key("type").string("integer").key("description").string("The most pages all_pages fetches.");
      // Informative only: commandLine adds the flag just when the caller sends a value, so this
      // number has to match the limit the command uses by itself.
      w.key("default").integer(100);
      break;
    case ControlKind::Wait:
      w.key("type").string("boolean").key("description").string(
          "When the answer is 202 Accepted with a Location, poll it until the operation completes.");
      break;
    case ControlKind::Jq:
      w.key("type").string("string").key("description").string(
          "A jq program the JSON answer is filtered through before it is returned.");
      break;
  }
  w.endObject();
}

// Parameters come first, then the body, then the controls, all as keys of one object. takesBody
// and controlArguments leave out names that a parameter already has, which keeps the keys from
// clashing. Required names are collected on the way, since their array follows the properties.
void writeInputSchema(JsonWriter& w, const CatalogCommand& entry) {
  w.beginObject().key("type").string("object").key("properties").beginObject();
  std::vector<std::string> required;
  for (const CatalogFlag& flag : entry.Flags) {
    writeParameter(w, flag);
    // A required parameter with a default is not listed, as a call may leave it out.
    if (flag.Required && flag.Default.empty()) required.push_back(flag.Flag);
  }
  if (takesBody(entry)) {
    writeBody(w, *entry.Body);
    if (entry.Body->Required) required.push_back("body");
  }
  for (const ControlArgument& control : controlArguments(entry)) writeControl(w, control);
  w.endObject();
  if (!required.empty()) {
    w.key("required").beginArray();
    for (const std::string& name : required) w.string(name);
    w.endArray();
  }
  // Matches commandLine, which fails on an argument it does not know.
  w.key("additionalProperties").boolean(false).endObject();
}

}  // namespace

// An operation's own parameter wins over a control of the same name: with a parameter "wait", the
// wait control is not offered, and commandLine reads "wait" as the parameter.
std::vector<ControlArgument> controlArguments(const CatalogCommand& entry) {
  std::vector<ControlArgument> out;
  for (const ControlArgument& control : kControls)
    if (applies(entry, control.Kind) && !hasParameter(entry, control.Name)) out.push_back(control);
  return out;
}

// The argument name and the flag can clash separately: a parameter "dry-run" leaves the argument
// dry_run available but occupies its flag. controlFlagName therefore gets a test for taken names.
// The jq flag keeps its name without that test.
std::string controlFlag(const CatalogCommand& entry, const ControlArgument& control) {
  if (control.Kind == ControlKind::Jq) return std::string(control.FlagBase);
  return runtime::controlFlagName([&](std::string_view name) { return hasParameter(entry, name); }, control.FlagBase);
}

// A parameter named "body" takes the argument's place, and the request body is then not offered. A
// true result also means entry.Body may be dereferenced.
bool takesBody(const CatalogCommand& entry) { return entry.Body && !hasParameter(entry, "body"); }

// commandLine passes this flag with the value "-" so that the command reads the body from standard
// input.
std::string bodyFileFlag(const CatalogCommand& entry) {
  return runtime::controlFlagName([&](std::string_view name) { return hasParameter(entry, name); }, "file");
}

// {"user-keys", "list"} becomes user_keys_list. The hyphens cannot be recovered from that, so a
// call is matched against the list of names instead of being split into words.
std::string toolName(const std::vector<std::string>& path) { return replaceAll(joinStrings(path, "_"), "-", "_"); }

// Builds the name from the row's words without loading the whole entry. It has to equal the name
// writeTool gives the same row, as callers send back what the list showed them.
std::string toolName(const catalog::CatalogTables& tables, std::size_t row) {
  std::vector<std::string> path;
  for (const TextRef& word : tables.words(tables.parts().Rows[row].Path)) path.emplace_back(tables.text(word));
  return toolName(path);
}

// Returns row indexes in table order. The group of a command is the first word of its path; hidden
// rows and rows without a path are never selected.
Result<std::vector<std::size_t>> selectTools(const catalog::CatalogTables& tables, const ToolFilter& filter) {
  const auto& rows = tables.parts().Rows;
  auto group = [&](std::size_t row) -> std::string_view {
    const auto path = tables.words(rows[row].Path);
    return path.empty() ? std::string_view() : tables.text(path.front());
  };
  std::vector<std::size_t> listed;
  for (std::size_t row = 0; row < rows.size(); ++row)
    if (!rows[row].Hidden && !group(row).empty()) listed.push_back(row);
  // Groups are checked against all listed rows before the read-only filter, so a group without GET
  // commands is still a known one and simply adds no tools. The first unknown name fails the whole
  // selection, and the message names each group once.
  for (const std::string& wanted : filter.Groups)
    if (std::ranges::none_of(listed, [&](std::size_t row) { return group(row) == wanted; })) {
      std::vector<std::string> groups;
      for (std::size_t row : listed)
        if (std::ranges::find(groups, group(row)) == groups.end()) groups.emplace_back(group(row));
      return failf("unknown group \"{}\" (groups: {})", wanted, joinStrings(groups, ", "));
    }
  std::vector<std::size_t> selected;
  for (std::size_t row : listed) {
    // The same test as readOnlyHint in writeTool, so a read-only selection holds just the tools
    // that carry that hint.
    if (filter.ReadOnly && tables.text(rows[row].Method) != "GET") continue;
    if (!filter.Groups.empty() && std::ranges::find(filter.Groups, group(row)) == filter.Groups.end()) continue;
    selected.push_back(row);
  }
  return selected;
}

void writeTool(JsonWriter& w, const CatalogCommand& entry) {
  w.beginObject().key("name").string(toolName(entry.Path));
  // The summary, a blank line and the request, for example "List keys", then "GET /keys"; without
  // a summary the request stands alone.
  std::string description = entry.Summary;
  if (!description.empty()) description += "\n\n";
  description += entry.HTTP.Method + " " + entry.HTTP.PathTemplate;
  w.key("description").string(description);
  w.key("inputSchema");
  writeInputSchema(w, entry);
  const std::string& method = entry.HTTP.Method;
  w.key("annotations").beginObject();
  // The hints follow from the HTTP method alone; a POST or PATCH gets false for all three.
  w.key("readOnlyHint").boolean(method == "GET");
  w.key("destructiveHint").boolean(method == "DELETE");
  w.key("idempotentHint").boolean(method == "PUT");
  w.endObject().endObject();
}

std::string toolJSON(const CatalogCommand& entry) {
  JsonWriter w(JsonStyle::Compact);
  writeTool(w, entry);
  return w.take();
}

std::string toolsListResult(const catalog::CatalogTables& tables, const std::vector<std::size_t>& rows) {
  std::string out = R"({"tools":[)";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) out += ',';
    // Text carried by the row goes in as it stands, so it must already be the tool's complete JSON
    // object. Other rows have their entry loaded and written by toolJSON.
    const std::string_view carried = tables.text(tables.parts().Rows[rows[i]].Extra);
    if (!carried.empty()) out += carried;
    else if (std::optional<CatalogCommand> entry = tables.entry(rows[i])) out += toolJSON(*entry);
  }
  return out + "]}";
}

}  // namespace ferno::mcp
