#pragma once
// The agent catalog: the machine-readable description of every generated command. The entries are
// made from the operations' records and kept as tables (catalog_tables.h).
//
// Unlike the operation model's records (views into a module's static tables), these records own
// their data: they are decoded back from JSON text.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno::catalog {

inline constexpr int kCatalogSchemaVersion = 11;
// The annotation key of the root's comma-separated capabilities.
inline constexpr std::string_view kCapabilitiesAnnotation = "ferno.catalog.capabilities";
inline constexpr std::string_view kKindOperation = "operation";
inline constexpr std::string_view kKindWorkflow = "workflow";
inline constexpr std::string_view kWorkflowDSL = "ferno.workflow.v1";

struct SchemaProperty;

// A node of a simplified JSON schema.
struct SchemaSpec {
  std::string Ref;
  std::string Type;
  // Ascending byte order of name.
  std::vector<SchemaProperty> Properties;
  std::vector<std::string> Required;
  std::shared_ptr<const SchemaSpec> Items;
};

struct SchemaProperty {
  std::string Name;
  SchemaSpec Schema;
};

struct CommandShortcut {
  std::string Use;
  std::map<std::string, std::string> Params;
};

struct ExampleOutputHints {
  std::string IDPath;
  std::string ListPath;
};

struct CommandExample {
  std::string Summary;
  std::string Command;
  // A JSON value as raw text, embedded as it is; empty when absent.
  std::string BodyShape;
  std::optional<ExampleOutputHints> OutputHints;
  std::vector<std::string> FollowUpCommands;
};

struct CatalogHTTP {
  std::string Method;
  std::string PathTemplate;
  std::string DefaultHostname;
};

struct CatalogWorkflowStep {
  std::string ID;
  std::string OperationID;
  CatalogHTTP HTTP;
};

struct CatalogWorkflow {
  std::string DSL;
  std::string OutputFrom;
  std::vector<CatalogWorkflowStep> Steps;
};

struct CatalogAuth {
  bool Required = true;
  std::vector<std::string> Scopes;
};

struct CatalogBody {
  bool Required = false;
  std::string MediaType;
  std::shared_ptr<const SchemaSpec> Schema;
  std::string Template;
  std::string MergePath;
};

struct CatalogFlag {
  std::string Name;
  std::string Flag;
  std::string Location;
  std::string Type;
  bool Required = false;
  std::string Default;
  std::vector<std::string> Enum;
  std::string Format;
  // "flag", "env", "file", "stdin" for a secret parameter; empty otherwise.
  std::vector<std::string> InputModes;
  bool Deprecated = false;
  std::string Help;
};

struct CatalogPagination {
  std::string Strategy;
  std::string TokenParam;
  std::string TokenField;
  std::string LimitParam;
};

struct CatalogStreaming {
  std::string Strategy;
};

struct CatalogOutput {
  std::string ListPath;
  std::vector<std::string> DefaultColumns;
  std::string ResponseMediaType;
  std::optional<CatalogPagination> Pagination;
  std::optional<CatalogStreaming> Streaming;
};

struct KnownError {
  int Status = 0;
  std::string Cause;
};

// One entry of the catalog.
struct CatalogCommand {
  std::string Kind;
  // Command names from below the root down to the command.
  std::vector<std::string> Path;
  std::string Service;
  std::string Group;
  std::string Use;
  std::vector<std::string> Aliases;
  std::vector<CommandShortcut> Shortcuts;
  std::string Summary;
  std::string Description;
  std::string Example;
  std::vector<CommandExample> Examples;
  std::string OperationID;
  CatalogHTTP HTTP;
  std::optional<CatalogWorkflow> Workflow;
  CatalogAuth Auth;
  std::optional<CatalogBody> Body;
  std::vector<CatalogFlag> Flags;
  CatalogOutput Output;
  bool Hidden = false;
  bool Deprecated = false;
  std::vector<std::string> Notes;
  std::vector<std::string> Prerequisites;
  std::vector<KnownError> KnownErrors;
};

struct CatalogCLI {
  std::string Name;
  std::string Version;
  std::vector<std::string> Capabilities;
};

struct CatalogOutputFormats {
  std::string DefaultFormat;
  std::vector<std::string> Formats;
};

struct Catalog {
  int CatalogSchemaVersion = kCatalogSchemaVersion;
  CatalogCLI CLI;
  CatalogOutputFormats Output;
  // Sorted by path.
  std::vector<CatalogCommand> Commands;
};

// Path order: element by element in byte order, a prefix before the longer path.
inline bool pathLess(const std::vector<std::string>& a, const std::vector<std::string>& b) { return a < b; }

}  // namespace ferno::catalog
