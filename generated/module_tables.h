#pragma once
// A generated module's data: constant tables of offsets into one text pool and of ranges of other
// tables, so that the loader fixes no pointers in them at start-up, and `unpack`, which makes one
// operation's record from them when its command is built.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "model/operation_source.h"
#include "model/spec.h"
#include "support/text_pool.h"

namespace ferno::generated {

using ferno::Range;
using ferno::TextRef;

// Bits of OperationRow::Marks.
namespace mark {
inline constexpr std::uint16_t Hidden = 1 << 0;
inline constexpr std::uint16_t Deprecated = 1 << 1;
inline constexpr std::uint16_t Body = 1 << 2;
inline constexpr std::uint16_t BodyRequired = 1 << 3;
inline constexpr std::uint16_t Pagination = 1 << 4;
inline constexpr std::uint16_t Streaming = 1 << 5;
inline constexpr std::uint16_t Security = 1 << 6;
inline constexpr std::uint16_t Public = 1 << 7;
}  // namespace mark

// One operation. Lists of texts are ranges of the list table.
struct OperationRow {
  TextRef Group{}, Use{}, Short{}, Long{}, Example{}, OperationID{}, Method{}, PathTpl{}, DefaultHostname{};
  Range Aliases{}, Notes{}, Prerequisites{};
  Range Params{}, Shortcuts{}, Examples{}, KnownErrors{};
  TextRef BodyMediaType{}, BodyTemplate{}, BodyMergePath{};
  std::int32_t BodySchema = -1;  // a schema node, -1 when the body has no schema
  TextRef ListPath{}, ResponseMediaType{};
  Range Columns{};
  TextRef PaginationStrategy{}, PaginationTokenParam{}, PaginationTokenField{}, PaginationLimitParam{};
  TextRef StreamingStrategy{};
  Range Scopes{};
  std::uint16_t Marks = 0;
};

struct ParamRow {
  TextRef Name{}, Flag{}, In{}, ValueType{}, Help{}, Default{}, Format{};
  Range Enum{};
  bool Required = false;
  bool Deprecated = false;
};

// Every node's member and element nodes come before it.
struct SchemaNodeRow {
  TextRef Ref{}, Type{};
  Range Properties{};  // of the property table
  Range Required{};    // of the list table
  std::int32_t Items = -1;
};

struct SchemaPropertyRow {
  TextRef Name{};
  std::uint32_t Node = 0;
};

struct ShortcutRow {
  TextRef Use{};
  Range Presets{};
};

struct PresetRow {
  TextRef Key{}, Value{};
};

struct ExampleRow {
  TextRef Summary{}, Command{}, BodyShape{}, IDPath{}, ListPath{};
  bool HasOutputHints = false;
  Range FollowUps{};
};

struct KnownErrorRow {
  std::int32_t Status = 0;
  TextRef Cause{};
};

// One entry of the name index, which is sorted by command path: group command name, then use.
struct NameRow {
  TextRef GroupName{};
  TextRef Use{};
  std::uint32_t Operation = 0;
};

// A flag whose values are the ids that a list operation returns; sorted by operation, then flag.
struct IdCompletionRow {
  std::uint32_t Operation = 0;
  TextRef Flag{};
  std::uint32_t List = 0;  // the list operation
  TextRef Items{}, ID{}, Description{};
};

struct ModuleTables {
  std::string_view Service;
  std::string_view Text;
  std::span<const OperationRow> Operations;  // in mount order
  std::span<const TextRef> Lists;
  std::span<const ParamRow> Params;
  std::span<const SchemaNodeRow> SchemaNodes;
  std::span<const SchemaPropertyRow> SchemaProperties;
  std::span<const ShortcutRow> Shortcuts;
  std::span<const PresetRow> Presets;
  std::span<const ExampleRow> Examples;
  std::span<const KnownErrorRow> KnownErrors;
  std::span<const NameRow> Names;
  std::span<const IdCompletionRow> IdCompletions;

  std::string_view text(TextRef at) const { return textAt(Text, at); }
};

// The record of operation `op`; its views point into the tables and into storage the returned
// pointer keeps alive.
std::shared_ptr<const model::CommandSpec> unpack(const ModuleTables& tables, std::uint32_t op);

// The tables as the builder mounts them.
class TableSource final : public model::OperationSource {
 public:
  explicit TableSource(const ModuleTables& tables) : tables_(tables) {}
  std::string_view service() const override { return tables_.Service; }
  std::size_t size() const override { return tables_.Operations.size(); }
  model::OperationHead head(std::size_t op) const override;
  std::shared_ptr<const model::CommandSpec> spec(std::size_t op) const override {
    return unpack(tables_, static_cast<std::uint32_t>(op));
  }
  std::optional<model::IdCompletionHint> idCompletion(std::size_t op, std::string_view flag) const override;

 private:
  const ModuleTables& tables_;
};

}  // namespace ferno::generated
