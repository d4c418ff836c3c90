#pragma once
// The description of one API operation, as a module declares it: pure, immutable data.
//
// The records are aggregates of views (std::string_view, std::span, pointers to shared nested
// records), so that building a command copies a few pointers per operation instead of allocating
// strings. Whoever builds a record (a generated module when a command is built, tests, shortcut
// copies) owns the storage the views point into and keeps it alive as long as the record is used.
//
// Optional fields are empty views, empty spans, false or nullptr unless the module sets them; a
// nested record that "may be absent" is a pointer, nullptr when absent. Nested records are shared by
// reference between a spec and its copies and are never modified.
#include <cstdint>
#include <span>
#include <string_view>

namespace ferno::model {

struct SchemaProperty;

// One node of a simplified JSON schema.
struct SchemaSpec {
  // Address of an external schema document; the node then has no type.
  std::string_view Ref{};
  // "object", "array", "string", "integer", "number", "boolean"; empty for "any value".
  std::string_view Type{};
  // Members of an object, in ascending byte order of name; empty for objects of free shape.
  std::span<const SchemaProperty> Properties{};
  // Names of required members, in the module's order.
  std::span<const std::string_view> Required{};
  // Element schema of an array; nullptr when absent.
  const SchemaSpec* Items = nullptr;
};

// One member of an object schema (an entry of SchemaSpec::Properties).
struct SchemaProperty {
  std::string_view Name{};
  SchemaSpec Schema{};
};

struct RequestBody {
  bool Required = false;
  // Sent as Content-Type when a body is sent.
  std::string_view MediaType{};
  // Shape of the body; empty (nullptr) when the module gives none.
  const SchemaSpec* Schema = nullptr;
  // A JSON object text: the fixed envelope of the body.
  std::string_view Template{};
  // Dotted path inside the envelope where the user's fields go.
  std::string_view MergePath{};
};

struct PaginationHint {
  // "offset", "cursor" or "body-cursor".
  std::string_view Strategy{};
  std::string_view TokenParam{};
  std::string_view TokenField{};
  std::string_view LimitParam{};
};

struct StreamingHint {
  std::string_view Strategy{};
};

struct OutputHints {
  std::string_view ListPath{};
  std::span<const std::string_view> DefaultColumns{};
  // Sent as Accept.
  std::string_view ResponseMediaType{};
  const PaginationHint* Pagination = nullptr;
  const StreamingHint* Streaming = nullptr;
};

struct SecurityHint {
  bool Public = false;
  std::span<const std::string_view> Scopes{};
};

struct KnownError {
  int Status = 0;
  std::string_view Cause{};
};

struct ExampleOutputHints {
  std::string_view IDPath{};
  std::string_view ListPath{};
};

struct CommandExample {
  std::string_view Summary{};
  std::string_view Command{};
  // A JSON value held as raw text; empty when absent.
  std::string_view BodyShape{};
  const ExampleOutputHints* OutputHints = nullptr;
  std::span<const std::string_view> FollowUpCommands{};
};

// One preset of a shortcut: a parameter (by name or flag name) and its fixed value.
struct ShortcutParam {
  std::string_view Key{};
  std::string_view Value{};
};

struct CommandShortcut {
  std::string_view Use{};
  // Preset values; no two entries share a key.
  std::span<const ShortcutParam> Params{};
};

// Value types of ParamSpec::ValueType.
namespace value_type {
inline constexpr std::string_view String = "string";
inline constexpr std::string_view Bool = "bool";
inline constexpr std::string_view Int64 = "int64";
inline constexpr std::string_view Float64 = "float64";
inline constexpr std::string_view StringList = "[]string";
inline constexpr std::string_view BoolList = "[]bool";
inline constexpr std::string_view Int64List = "[]int64";
inline constexpr std::string_view Float64List = "[]float64";
}  // namespace value_type

// Locations of ParamSpec::In.
namespace location {
inline constexpr std::string_view Path = "path";
inline constexpr std::string_view Query = "query";
inline constexpr std::string_view Header = "header";
inline constexpr std::string_view FormData = "formData";
inline constexpr std::string_view Variable = "variable";
}  // namespace location

struct ParamSpec {
  // The API's name: query/header/form key, body field, or path placeholder; key of the value map.
  std::string_view Name{};
  // Command-line flag name without dashes.
  std::string_view Flag{};
  // "path", "query", "header", "formData" or "variable"; anything else is treated as "query".
  std::string_view In{};
  // "string", "bool", "int64", "float64", "[]string", "[]bool", "[]int64", "[]float64".
  std::string_view ValueType{};
  std::string_view Help{};
  bool Required = false;
  // Default value as text; empty means none (a parameter with a default counts as supplied).
  std::string_view Default{};
  // Allowed values; empty means any.
  std::span<const std::string_view> Enum{};
  // "password" (any letter case) marks a secret.
  std::string_view Format{};
  bool Deprecated = false;
};

struct CommandSpec {
  std::string_view Group{};
  std::string_view Use{};
  std::span<const std::string_view> Aliases{};
  std::span<const CommandShortcut> Shortcuts{};
  std::string_view Short{};
  std::string_view Long{};
  std::string_view Example{};
  std::span<const CommandExample> Examples{};
  std::string_view OperationID{};
  bool Hidden = false;
  bool Deprecated = false;
  // Upper case: "GET", "POST", "PUT", "PATCH", "DELETE".
  std::string_view Method{};
  // Relative to the host, one {Name} placeholder per path parameter.
  std::string_view PathTpl{};
  std::string_view DefaultHostname{};
  std::span<const ParamSpec> Params{};
  // nullptr when the operation takes no body.
  const model::RequestBody* RequestBody = nullptr;
  OutputHints Output{};
  // nullptr means: credentials required, no scopes.
  const SecurityHint* Security = nullptr;
  std::span<const std::string_view> Notes{};
  std::span<const std::string_view> Prerequisites{};
  std::span<const KnownError> KnownErrors{};
};

}  // namespace ferno::model
