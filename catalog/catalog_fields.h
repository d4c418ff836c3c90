#pragma once
// The members of every catalog record in their JSON form: key, member, whether an empty value is left
// out, and the kind of value. The writer and the reader both walk these lists, so a key, its place in
// the order and its omission rule cannot differ between the two. The lists are tuples of constants,
// so each walk compiles to straight-line code per record.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "catalog/catalog.h"

namespace ferno::catalog::fields {

// Whether a member with an empty value (empty text, list or map; zero; false; an absent record) is
// left out. A nested record that is always there is never left out.
enum class Omit { Never, WhenEmpty };

// How a member's value is written and read: by its C++ type (text, bool, integer, list, map, record,
// optional record), or as JSON text embedded as it is.
enum class Kind { ByType, RawJSON };

template <class Record, class Member, Omit O, Kind K = Kind::ByType>
struct Field {
  static constexpr Omit omit = O;
  static constexpr Kind kind = K;
  std::string_view key;
  Member Record::*member;
};

template <class R, class M>
constexpr Field<R, M, Omit::Never> always(std::string_view key, M R::*member) {
  return {key, member};
}
template <class R, class M>
constexpr Field<R, M, Omit::WhenEmpty> omitEmpty(std::string_view key, M R::*member) {
  return {key, member};
}
template <class R>
constexpr Field<R, std::string, Omit::WhenEmpty, Kind::RawJSON> rawJSONOmitEmpty(std::string_view key,
                                                                                  std::string R::*member) {
  return {key, member};
}

// Specialised for each record with `list`, its fields in writing order.
template <class R>
struct Fields {};

template <class T>
concept Record = requires { Fields<T>::list; };

// Calls fn(field) for each field of R in order while fn returns true; false when it stopped.
template <Record R, class Fn>
constexpr bool eachField(Fn&& fn) {
  return std::apply([&](const auto&... field) { return (fn(field) && ...); }, Fields<R>::list);
}

template <Record R>
inline constexpr std::size_t kFieldCount = std::tuple_size_v<std::remove_cvref_t<decltype(Fields<R>::list)>>;

// The record an optional member holds (std::optional or a shared pointer to a constant record).
template <class T>
struct OptionalRecordOf {};
template <Record R>
struct OptionalRecordOf<std::optional<R>> {
  using type = R;
};
template <Record R>
struct OptionalRecordOf<std::shared_ptr<const R>> {
  using type = R;
};
template <class T>
concept OptionalRecord = requires { typename OptionalRecordOf<T>::type; };

// The example bodies are the one raw JSON member; the reader finds their text by these keys.
inline constexpr std::string_view kExamplesKey = "examples";
inline constexpr std::string_view kBodyShapeKey = "body_shape";
// The catalog's entries, its last member: the catalog tables write the members before it.
inline constexpr std::string_view kCommandsKey = "commands";

template <>
struct Fields<SchemaSpec> {
  static constexpr std::tuple list{
      omitEmpty("ref", &SchemaSpec::Ref),
      omitEmpty("type", &SchemaSpec::Type),
      omitEmpty("properties", &SchemaSpec::Properties),
      omitEmpty("required", &SchemaSpec::Required),
      omitEmpty("items", &SchemaSpec::Items),
  };
};

template <>
struct Fields<CommandShortcut> {
  static constexpr std::tuple list{always("use", &CommandShortcut::Use), omitEmpty("params", &CommandShortcut::Params)};
};

template <>
struct Fields<ExampleOutputHints> {
  static constexpr std::tuple list{omitEmpty("id_path", &ExampleOutputHints::IDPath),
                                   omitEmpty("list_path", &ExampleOutputHints::ListPath)};
};

template <>
struct Fields<CommandExample> {
  static constexpr std::tuple list{
      omitEmpty("summary", &CommandExample::Summary),
      omitEmpty("command", &CommandExample::Command),
      rawJSONOmitEmpty(kBodyShapeKey, &CommandExample::BodyShape),
      omitEmpty("output_hints", &CommandExample::OutputHints),
      omitEmpty("follow_up_commands", &CommandExample::FollowUpCommands),
  };
};

template <>
struct Fields<CatalogHTTP> {
  static constexpr std::tuple list{always("method", &CatalogHTTP::Method),
                                   always("path_template", &CatalogHTTP::PathTemplate),
                                   omitEmpty("default_hostname", &CatalogHTTP::DefaultHostname)};
};

template <>
struct Fields<CatalogWorkflowStep> {
  static constexpr std::tuple list{always("id", &CatalogWorkflowStep::ID),
                                   omitEmpty("operation_id", &CatalogWorkflowStep::OperationID),
                                   always("http", &CatalogWorkflowStep::HTTP)};
};

template <>
struct Fields<CatalogWorkflow> {
  static constexpr std::tuple list{always("dsl", &CatalogWorkflow::DSL),
                                   omitEmpty("output_from", &CatalogWorkflow::OutputFrom),
                                   always("steps", &CatalogWorkflow::Steps)};
};

template <>
struct Fields<CatalogAuth> {
  static constexpr std::tuple list{always("required", &CatalogAuth::Required),
                                   omitEmpty("scopes", &CatalogAuth::Scopes)};
};

template <>
struct Fields<CatalogBody> {
  static constexpr std::tuple list{
      always("required", &CatalogBody::Required),
      omitEmpty("media_type", &CatalogBody::MediaType),
      omitEmpty("schema", &CatalogBody::Schema),
      omitEmpty("template", &CatalogBody::Template),
      omitEmpty("merge_path", &CatalogBody::MergePath),
  };
};

template <>
struct Fields<CatalogFlag> {
  static constexpr std::tuple list{
      always("name", &CatalogFlag::Name),
      always("flag", &CatalogFlag::Flag),
      always("location", &CatalogFlag::Location),
      always("type", &CatalogFlag::Type),
      always("required", &CatalogFlag::Required),
      omitEmpty("default", &CatalogFlag::Default),
      omitEmpty("enum", &CatalogFlag::Enum),
      omitEmpty("format", &CatalogFlag::Format),
      omitEmpty("input_modes", &CatalogFlag::InputModes),
      always("deprecated", &CatalogFlag::Deprecated),
      omitEmpty("help", &CatalogFlag::Help),
  };
};

template <>
struct Fields<CatalogPagination> {
  static constexpr std::tuple list{
      always("strategy", &CatalogPagination::Strategy),
      omitEmpty("token_param", &CatalogPagination::TokenParam),
      omitEmpty("token_field", &CatalogPagination::TokenField),
      omitEmpty("limit_param", &CatalogPagination::LimitParam),
  };
};

template <>
struct Fields<CatalogStreaming> {
  static constexpr std::tuple list{always("strategy", &CatalogStreaming::Strategy)};
};

template <>
struct Fields<CatalogOutput> {
  static constexpr std::tuple list{
      omitEmpty("list_path", &CatalogOutput::ListPath),
      omitEmpty("default_columns", &CatalogOutput::DefaultColumns),
      omitEmpty("response_media_type", &CatalogOutput::ResponseMediaType),
      omitEmpty("pagination", &CatalogOutput::Pagination),
      omitEmpty("streaming", &CatalogOutput::Streaming),
  };
};

template <>
struct Fields<KnownError> {
  static constexpr std::tuple list{omitEmpty("status", &KnownError::Status), omitEmpty("cause", &KnownError::Cause)};
};

template <>
struct Fields<CatalogCommand> {
  static constexpr std::tuple list{
      always("kind", &CatalogCommand::Kind),
      always("path", &CatalogCommand::Path),
      always("service", &CatalogCommand::Service),
      always("group", &CatalogCommand::Group),
      always("use", &CatalogCommand::Use),
      omitEmpty("aliases", &CatalogCommand::Aliases),
      omitEmpty("shortcuts", &CatalogCommand::Shortcuts),
      omitEmpty("summary", &CatalogCommand::Summary),
      omitEmpty("description", &CatalogCommand::Description),
      omitEmpty("example", &CatalogCommand::Example),
      omitEmpty(kExamplesKey, &CatalogCommand::Examples),
      omitEmpty("operation_id", &CatalogCommand::OperationID),
      always("http", &CatalogCommand::HTTP),
      omitEmpty("workflow", &CatalogCommand::Workflow),
      always("auth", &CatalogCommand::Auth),
      omitEmpty("body", &CatalogCommand::Body),
      always("flags", &CatalogCommand::Flags),
      always("output", &CatalogCommand::Output),
      always("hidden", &CatalogCommand::Hidden),
      always("deprecated", &CatalogCommand::Deprecated),
      omitEmpty("notes", &CatalogCommand::Notes),
      omitEmpty("prerequisites", &CatalogCommand::Prerequisites),
      omitEmpty("known_errors", &CatalogCommand::KnownErrors),
  };
};

template <>
struct Fields<CatalogCLI> {
  static constexpr std::tuple list{always("name", &CatalogCLI::Name), omitEmpty("version", &CatalogCLI::Version),
                                   omitEmpty("capabilities", &CatalogCLI::Capabilities)};
};

template <>
struct Fields<CatalogOutputFormats> {
  static constexpr std::tuple list{always("default_format", &CatalogOutputFormats::DefaultFormat),
                                   always("formats", &CatalogOutputFormats::Formats)};
};

template <>
struct Fields<Catalog> {
  static constexpr std::tuple list{
      always("catalog_schema_version", &Catalog::CatalogSchemaVersion),
      always("cli", &Catalog::CLI),
      always("output", &Catalog::Output),
      always(kCommandsKey, &Catalog::Commands),
  };
};

}  // namespace ferno::catalog::fields
