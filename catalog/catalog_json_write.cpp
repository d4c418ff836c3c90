// Writing catalog records as JSON.
#include "catalog/catalog_json.h"

namespace ferno::catalog {
namespace {

void stringMember(JsonWriter& w, std::string_view key, std::string_view value) { w.key(key).string(value); }

void optionalString(JsonWriter& w, std::string_view key, std::string_view value) {
  if (!value.empty()) stringMember(w, key, value);
}

void stringList(JsonWriter& w, std::string_view key, const std::vector<std::string>& values) {
  w.key(key).beginArray();
  for (const std::string& value : values) w.string(value);
  w.endArray();
}

void optionalStringList(JsonWriter& w, std::string_view key, const std::vector<std::string>& values) {
  if (!values.empty()) stringList(w, key, values);
}

void writeSchema(JsonWriter& w, const SchemaSpec& schema) {
  w.beginObject();
  optionalString(w, "ref", schema.Ref);
  optionalString(w, "type", schema.Type);
  if (!schema.Properties.empty()) {
    w.key("properties").beginObject();
    for (const SchemaProperty& property : schema.Properties) {
      w.key(property.Name);
      writeSchema(w, property.Schema);
    }
    w.endObject();
  }
  optionalStringList(w, "required", schema.Required);
  if (schema.Items) {
    w.key("items");
    writeSchema(w, *schema.Items);
  }
  w.endObject();
}

void writeHTTP(JsonWriter& w, const CatalogHTTP& http) {
  w.beginObject();
  stringMember(w, "method", http.Method);
  stringMember(w, "path_template", http.PathTemplate);
  optionalString(w, "default_hostname", http.DefaultHostname);
  w.endObject();
}

Status writeExample(JsonWriter& w, const CommandExample& example) {
  w.beginObject();
  optionalString(w, "summary", example.Summary);
  optionalString(w, "command", example.Command);
  if (!example.BodyShape.empty()) {
    w.key("body_shape");
    if (auto embedded = w.raw(example.BodyShape); !embedded) return fail(wrap(embedded.error(), "body_shape"));
  }
  if (example.OutputHints) {
    w.key("output_hints").beginObject();
    optionalString(w, "id_path", example.OutputHints->IDPath);
    optionalString(w, "list_path", example.OutputHints->ListPath);
    w.endObject();
  }
  optionalStringList(w, "follow_up_commands", example.FollowUpCommands);
  w.endObject();
  return {};
}

void writeWorkflow(JsonWriter& w, const CatalogWorkflow& workflow) {
  w.beginObject();
  stringMember(w, "dsl", workflow.DSL);
  optionalString(w, "output_from", workflow.OutputFrom);
  w.key("steps").beginArray();
  for (const CatalogWorkflowStep& step : workflow.Steps) {
    w.beginObject();
    stringMember(w, "id", step.ID);
    optionalString(w, "operation_id", step.OperationID);
    w.key("http");
    writeHTTP(w, step.HTTP);
    w.endObject();
  }
  w.endArray().endObject();
}

void writeBody(JsonWriter& w, const CatalogBody& body) {
  w.beginObject();
  w.key("required").boolean(body.Required);
  optionalString(w, "media_type", body.MediaType);
  if (body.Schema) {
    w.key("schema");
    writeSchema(w, *body.Schema);
  }
  optionalString(w, "template", body.Template);
  optionalString(w, "merge_path", body.MergePath);
  w.endObject();
}

void writeFlag(JsonWriter& w, const CatalogFlag& flag) {
  w.beginObject();
  stringMember(w, "name", flag.Name);
  stringMember(w, "flag", flag.Flag);
  stringMember(w, "location", flag.Location);
  stringMember(w, "type", flag.Type);
  w.key("required").boolean(flag.Required);
  optionalString(w, "default", flag.Default);
  optionalStringList(w, "enum", flag.Enum);
  optionalString(w, "format", flag.Format);
  optionalStringList(w, "input_modes", flag.InputModes);
  w.key("deprecated").boolean(flag.Deprecated);
  optionalString(w, "help", flag.Help);
  w.endObject();
}

}  // namespace

void writeCatalogOutput(JsonWriter& w, const CatalogOutput& output) {
  w.beginObject();
  optionalString(w, "list_path", output.ListPath);
  optionalStringList(w, "default_columns", output.DefaultColumns);
  optionalString(w, "response_media_type", output.ResponseMediaType);
  if (output.Pagination) {
    const CatalogPagination& p = *output.Pagination;
    w.key("pagination").beginObject();
    stringMember(w, "strategy", p.Strategy);
    optionalString(w, "token_param", p.TokenParam);
    optionalString(w, "token_field", p.TokenField);
    optionalString(w, "limit_param", p.LimitParam);
    w.endObject();
  }
  if (output.Streaming) {
    w.key("streaming").beginObject();
    stringMember(w, "strategy", output.Streaming->Strategy);
    w.endObject();
  }
  w.endObject();
}

Status writeCatalogCommand(JsonWriter& w, const CatalogCommand& entry) {
  w.beginObject();
  stringMember(w, "kind", entry.Kind);
  stringList(w, "path", entry.Path);
  stringMember(w, "service", entry.Service);
  stringMember(w, "group", entry.Group);
  stringMember(w, "use", entry.Use);
  optionalStringList(w, "aliases", entry.Aliases);
  if (!entry.Shortcuts.empty()) {
    w.key("shortcuts").beginArray();
    for (const CommandShortcut& shortcut : entry.Shortcuts) {
      w.beginObject();
      stringMember(w, "use", shortcut.Use);
      if (!shortcut.Params.empty()) {
        w.key("params").beginObject();
        for (const auto& [name, value] : shortcut.Params) stringMember(w, name, value);
        w.endObject();
      }
      w.endObject();
    }
    w.endArray();
  }
  optionalString(w, "summary", entry.Summary);
  optionalString(w, "description", entry.Description);
  optionalString(w, "example", entry.Example);
  if (!entry.Examples.empty()) {
    w.key("examples").beginArray();
    for (const CommandExample& example : entry.Examples)
      if (auto written = writeExample(w, example); !written) return written;
    w.endArray();
  }
  optionalString(w, "operation_id", entry.OperationID);
  w.key("http");
  writeHTTP(w, entry.HTTP);
  if (entry.Workflow) {
    w.key("workflow");
    writeWorkflow(w, *entry.Workflow);
  }
  w.key("auth").beginObject();
  w.key("required").boolean(entry.Auth.Required);
  optionalStringList(w, "scopes", entry.Auth.Scopes);
  w.endObject();
  if (entry.Body) {
    w.key("body");
    writeBody(w, *entry.Body);
  }
  w.key("flags").beginArray();
  for (const CatalogFlag& flag : entry.Flags) writeFlag(w, flag);
  w.endArray();
  w.key("output");
  writeCatalogOutput(w, entry.Output);
  w.key("hidden").boolean(entry.Hidden);
  w.key("deprecated").boolean(entry.Deprecated);
  optionalStringList(w, "notes", entry.Notes);
  optionalStringList(w, "prerequisites", entry.Prerequisites);
  if (!entry.KnownErrors.empty()) {
    w.key("known_errors").beginArray();
    for (const KnownError& error : entry.KnownErrors) {
      w.beginObject();
      if (error.Status != 0) w.key("status").integer(error.Status);
      optionalString(w, "cause", error.Cause);
      w.endObject();
    }
    w.endArray();
  }
  w.endObject();
  return {};
}

Status writeCatalog(JsonWriter& w, const Catalog& catalog) {
  w.beginObject();
  w.key("catalog_schema_version").integer(catalog.CatalogSchemaVersion);
  w.key("cli").beginObject();
  stringMember(w, "name", catalog.CLI.Name);
  optionalString(w, "version", catalog.CLI.Version);
  optionalStringList(w, "capabilities", catalog.CLI.Capabilities);
  w.endObject();
  w.key("output").beginObject();
  stringMember(w, "default_format", catalog.Output.DefaultFormat);
  stringList(w, "formats", catalog.Output.Formats);
  w.endObject();
  w.key("commands").beginArray();
  for (const CatalogCommand& entry : catalog.Commands)
    if (auto written = writeCatalogCommand(w, entry); !written) return written;
  w.endArray().endObject();
  return {};
}

Status writeSearchResults(JsonWriter& w, const std::vector<SearchResult>& results) {
  w.beginArray();
  for (const SearchResult& result : results) {
    w.beginObject();
    w.key("score").integer(result.Score);
    w.key("command");
    if (auto written = writeCatalogCommand(w, result.Command); !written) return written;
    w.endObject();
  }
  w.endArray();
  return {};
}

Result<std::string> compactCatalogCommand(const CatalogCommand& entry) {
  JsonWriter w(JsonStyle::Compact);
  if (auto written = writeCatalogCommand(w, entry); !written) return fail(written.error());
  return w.take();
}

}  // namespace ferno::catalog
