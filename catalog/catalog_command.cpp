/*
 * Turns operation records, whose texts are views, into catalog entries that own their data.
 * operationEntries walks a source, works out each command's path and passes it with the record to
 * catalogCommand, which copies the fields and leaves flags, schemas, examples and output hints to
 * helpers. The finished entries are then sorted by path. Optional parts of a record are pointers,
 * and a null one leaves the entry's member absent.
 */
#include "catalog/catalog_command.h"

#include <algorithm>
#include <memory>

#include "catalog/sensitive_param.h"
#include "cli/command.h"
#include "support/ascii.h"

namespace ferno::catalog {
namespace {

std::vector<std::string> strings(std::span<const std::string_view> views) {
  return {views.begin(), views.end()};
}

CatalogFlag catalogFlag(const model::ParamSpec& param) {
  CatalogFlag flag;
  flag.Name = param.Name;
  flag.Flag = param.Flag;
  flag.Location = param.In;
  flag.Type = param.ValueType;
  flag.Required = param.Required;
  flag.Default = param.Default;
  flag.Enum = strings(param.Enum);
  flag.Format = param.Format;
  // Other parameters keep an empty list, which the JSON form leaves out.
  if (isSensitiveStringParam(param)) flag.InputModes = {"flag", "env", "file", "stdin"};
  flag.Deprecated = param.Deprecated;
  flag.Help = param.Help;
  return flag;
}

// An owned copy of a schema tree.
SchemaSpec catalogSchema(const model::SchemaSpec& schema) {
  SchemaSpec out;
  out.Ref = schema.Ref;
  out.Type = schema.Type;
  // Recursion copies each nested schema in full, so the result shares nothing with the record;
  // properties keep the record's order.
  for (const model::SchemaProperty& property : schema.Properties)
    out.Properties.push_back(SchemaProperty{std::string(property.Name), catalogSchema(property.Schema)});
  out.Required = strings(schema.Required);
  // A schema cannot hold itself by value, so the element schema sits behind a shared pointer,
  // which stays null when the record names none.
  if (schema.Items) out.Items = std::make_shared<const SchemaSpec>(catalogSchema(*schema.Items));
  return out;
}

CommandExample catalogExample(const model::CommandExample& example) {
  CommandExample out;
  out.Summary = example.Summary;
  out.Command = example.Command;
  out.BodyShape = example.BodyShape;
  if (example.OutputHints) out.OutputHints = ExampleOutputHints{std::string(example.OutputHints->IDPath),
                                                                std::string(example.OutputHints->ListPath)};
  out.FollowUpCommands = strings(example.FollowUpCommands);
  return out;
}

}  // namespace

CatalogOutput catalogOutputForSpec(const model::CommandSpec& spec) {
  const model::OutputHints& hints = spec.Output;
  CatalogOutput out;
  out.ListPath = hints.ListPath;
  out.DefaultColumns = strings(hints.DefaultColumns);
  out.ResponseMediaType = hints.ResponseMediaType;
  // Without a pagination hint the optional stays empty, which differs from a present record with
  // empty texts.
  if (const model::PaginationHint* p = hints.Pagination)
    out.Pagination = CatalogPagination{std::string(p->Strategy), std::string(p->TokenParam),
                                       std::string(p->TokenField), std::string(p->LimitParam)};
  if (hints.Streaming) out.Streaming = CatalogStreaming{std::string(hints.Streaming->Strategy)};
  return out;
}

// `path` is taken by value and moved into the entry; the other texts are copied, so the entry may
// outlive `spec`.
CatalogCommand catalogCommand(std::string_view service, std::vector<std::string> path, const model::CommandSpec& spec) {
  CatalogCommand entry;
  entry.Kind = kKindOperation;
  entry.Path = std::move(path);
  entry.Service = service;
  entry.Group = spec.Group;
  entry.Use = spec.Use;
  entry.Aliases = strings(spec.Aliases);
  for (const model::CommandShortcut& shortcut : spec.Shortcuts) {
    CommandShortcut& out = entry.Shortcuts.emplace_back();
    out.Use = shortcut.Use;
    // Assigning through the key means that a repeated key keeps its last value, and the map orders
    // the parameters by key.
    for (const model::ShortcutParam& param : shortcut.Params) out.Params[std::string(param.Key)] = param.Value;
  }
  entry.Summary = spec.Short;
  entry.Description = spec.Long;
  entry.Example = spec.Example;
  for (const model::CommandExample& example : spec.Examples) entry.Examples.push_back(catalogExample(example));
  // A lone example text still gives agents one structured example.
  if (entry.Examples.empty() && !spec.Example.empty()) entry.Examples.emplace_back().Command = entry.Example;
  entry.OperationID = spec.OperationID;
  entry.HTTP = CatalogHTTP{std::string(spec.Method), std::string(spec.PathTpl), std::string(spec.DefaultHostname)};
  // Credentials are required unless the record has security data that marks it public; a record
  // with no security data therefore counts as requiring them.
  entry.Auth.Required = !(spec.Security && spec.Security->Public);
  if (spec.Security) entry.Auth.Scopes = strings(spec.Security->Scopes);
  // `Body` is set only when the operation has one, so an optional body (Required false) stays
  // distinct from no body at all.
  if (const model::RequestBody* body = spec.RequestBody) {
    CatalogBody& out = entry.Body.emplace();
    out.Required = body->Required;
    out.MediaType = body->MediaType;
    if (const model::SchemaSpec* schema = body->Schema)
      out.Schema = std::make_shared<const SchemaSpec>(catalogSchema(*schema));
    out.Template = body->Template;
    out.MergePath = body->MergePath;
  }
  for (const model::ParamSpec& param : spec.Params) entry.Flags.push_back(catalogFlag(param));
  entry.Output = catalogOutputForSpec(spec);
  entry.Hidden = spec.Hidden;
  entry.Deprecated = spec.Deprecated;
  entry.Notes = strings(spec.Notes);
  entry.Prerequisites = strings(spec.Prerequisites);
  for (const model::KnownError& error : spec.KnownErrors)
    entry.KnownErrors.push_back(KnownError{error.Status, std::string(error.Cause)});
  return entry;
}

// Yields one entry per operation, hidden and deprecated ones included, since those are only marked
// in the entry.
std::vector<CatalogCommand> operationEntries(const model::OperationSource& source) {
  std::vector<CatalogCommand> entries;
  entries.reserve(source.size());
  for (std::size_t op = 0; op < source.size(); ++op) {
    // The shared pointer keeps the record alive while catalogCommand copies from its views.
    const std::shared_ptr<const model::CommandSpec> spec = source.spec(op);
    // A group command's name line is the lower-cased group.
    const std::string group = asciiLower(spec->Group);
    entries.push_back(catalogCommand(
        source.service(), {std::string(cli::commandName(group)), std::string(cli::commandName(spec->Use))}, *spec));
  }
  // Catalog order is by path: {"apps", "list"} comes before {"users", "get"}. The sort is stable,
  // so entries with equal paths keep the source's order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const CatalogCommand& a, const CatalogCommand& b) { return pathLess(a.Path, b.Path); });
  return entries;
}

}  // namespace ferno::catalog
