/*
 * Turns rows of constant tables into linked command records, one operation at a time. `unpack`
 * allocates a record, has an unpacker fill its storage and point the spec at it, and returns a
 * pointer to the spec that keeps the whole record alive. Texts are not copied, so the tables' text
 * pool must outlive the records. Listing operations and looking up id completions read the rows
 * directly and build no record.
 */
#include "generated/module_tables.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace ferno::generated {
namespace {

// One record with every piece of storage its views point into. Deques and vectors reserved to
// their final size before the first element: nothing moves once a view points at it.
struct Record {
  // The spec holds pointers to the members below it, so a filled record must not be copied or
  // moved.
  model::CommandSpec Spec;
  model::RequestBody Body;
  model::PaginationHint Pagination;
  model::StreamingHint Streaming;
  model::SecurityHint Security;
  std::deque<std::vector<std::string_view>> Lists;
  std::vector<model::ParamSpec> Params;
  std::vector<model::CommandShortcut> Shortcuts;
  std::deque<std::vector<model::ShortcutParam>> Presets;
  std::vector<model::CommandExample> Examples;
  std::deque<model::ExampleOutputHints> ExampleHints;
  std::vector<model::KnownError> KnownErrors;
  std::deque<model::SchemaSpec> SchemaNodes;
  std::deque<std::vector<model::SchemaProperty>> SchemaProperties;
};

// Holds references to both the tables and the record. Call each method that fills a record vector
// once per record: a second call would append duplicates and could move elements that views
// already point at.
class Unpacker {
 public:
  Unpacker(const ModuleTables& t, Record& r) : t_(t), r_(r) {}

  std::string_view text(TextRef at) const { return t_.text(at); }

  std::span<const std::string_view> list(Range range) {
    // An empty range stores nothing. First 4 and Count 2 read entries 4 and 5 of the list table.
    if (range.Count == 0) return {};
    auto& out = r_.Lists.emplace_back();
    out.reserve(range.Count);
    for (const TextRef& at : t_.Lists.subspan(range.First, range.Count)) out.push_back(text(at));
    return out;
  }

  // Member schemas are held by value, element schemas by address.
  model::SchemaSpec schema(std::uint32_t index) {
    // The recursion ends because a node's children have lower indices. A node used in two places
    // is built twice.
    const SchemaNodeRow& row = t_.SchemaNodes[index];
    model::SchemaSpec node{.Ref = text(row.Ref), .Type = text(row.Type)};
    if (row.Properties.Count > 0) {
      // Nested calls append to this same deque while `members` is being filled; a deque's
      // emplace_back leaves references to its elements valid.
      auto& members = r_.SchemaProperties.emplace_back();
      members.reserve(row.Properties.Count);
      for (const SchemaPropertyRow& p : t_.SchemaProperties.subspan(row.Properties.First, row.Properties.Count))
        members.push_back({text(p.Name), schema(p.Node)});
      node.Properties = members;
    }
    node.Required = list(row.Required);
    // Index 0 is a real node, so only a negative value means there is no element schema.
    if (row.Items >= 0) node.Items = &r_.SchemaNodes.emplace_back(schema(static_cast<std::uint32_t>(row.Items)));
    return node;
  }

  void params(Range range) {
    r_.Params.reserve(range.Count);
    for (const ParamRow& p : t_.Params.subspan(range.First, range.Count))
      r_.Params.push_back(model::ParamSpec{
          .Name = text(p.Name),
          .Flag = text(p.Flag),
          .In = text(p.In),
          .ValueType = text(p.ValueType),
          .Help = text(p.Help),
          .Required = p.Required,
          .Default = text(p.Default),
          .Enum = list(p.Enum),
          .Format = text(p.Format),
          .Deprecated = p.Deprecated,
      });
    // The span is taken after the loop because it fixes the size at that moment; taken earlier, it
    // would be empty.
    r_.Spec.Params = r_.Params;
  }

  void shortcuts(Range range) {
    r_.Shortcuts.reserve(range.Count);
    for (const ShortcutRow& s : t_.Shortcuts.subspan(range.First, range.Count)) {
      // Each shortcut gets a vector of its own, since its span must stay valid while the next
      // shortcut's presets are added.
      auto& presets = r_.Presets.emplace_back();
      presets.reserve(s.Presets.Count);
      for (const PresetRow& p : t_.Presets.subspan(s.Presets.First, s.Presets.Count))
        presets.push_back({text(p.Key), text(p.Value)});
      r_.Shortcuts.push_back({text(s.Use), presets});
    }
    r_.Spec.Shortcuts = r_.Shortcuts;
  }

  void examples(Range range) {
    r_.Examples.reserve(range.Count);
    for (const ExampleRow& e : t_.Examples.subspan(range.First, range.Count)) {
      model::CommandExample& out = r_.Examples.emplace_back();
      out.Summary = text(e.Summary);
      out.Command = text(e.Command);
      out.BodyShape = text(e.BodyShape);
      // The flag decides whether hints exist, so an example can have hints whose paths are both
      // empty.
      if (e.HasOutputHints) out.OutputHints = &r_.ExampleHints.emplace_back(text(e.IDPath), text(e.ListPath));
      out.FollowUpCommands = list(e.FollowUps);
    }
    r_.Spec.Examples = r_.Examples;
  }

  void knownErrors(Range range) {
    r_.KnownErrors.reserve(range.Count);
    for (const KnownErrorRow& e : t_.KnownErrors.subspan(range.First, range.Count))
      r_.KnownErrors.push_back({e.Status, text(e.Cause)});
    r_.Spec.KnownErrors = r_.KnownErrors;
  }

  void body(const OperationRow& o) {
    // Without the Body bit the other body columns are ignored. Marks of 12 hold bits 4 and 8,
    // which means a body that is required.
    if ((o.Marks & mark::Body) == 0) return;
    r_.Body.Required = (o.Marks & mark::BodyRequired) != 0;
    r_.Body.MediaType = text(o.BodyMediaType);
    r_.Body.Template = text(o.BodyTemplate);
    r_.Body.MergePath = text(o.BodyMergePath);
    if (o.BodySchema >= 0) r_.Body.Schema = &r_.SchemaNodes.emplace_back(schema(static_cast<std::uint32_t>(o.BodySchema)));
    r_.Spec.RequestBody = &r_.Body;
  }

  void output(const OperationRow& o) {
    model::OutputHints& out = r_.Spec.Output;
    out.ListPath = text(o.ListPath);
    out.DefaultColumns = list(o.Columns);
    out.ResponseMediaType = text(o.ResponseMediaType);
    // The bit, not the texts, decides whether the spec points at a pagination hint; streaming
    // works the same way.
    if ((o.Marks & mark::Pagination) != 0) {
      r_.Pagination = {text(o.PaginationStrategy), text(o.PaginationTokenParam), text(o.PaginationTokenField),
                       text(o.PaginationLimitParam)};
      out.Pagination = &r_.Pagination;
    }
    if ((o.Marks & mark::Streaming) != 0) {
      r_.Streaming.Strategy = text(o.StreamingStrategy);
      out.Streaming = &r_.Streaming;
    }
  }

  void security(const OperationRow& o) {
    // Public counts only together with Security: marks of 192 (64 + 128) give a public operation,
    // while 128 alone returns here.
    if ((o.Marks & mark::Security) == 0) return;
    r_.Security.Public = (o.Marks & mark::Public) != 0;
    r_.Security.Scopes = list(o.Scopes);
    r_.Spec.Security = &r_.Security;
  }

 private:
  const ModuleTables& t_;
  Record& r_;
};

}  // namespace

std::shared_ptr<const model::CommandSpec> unpack(const ModuleTables& tables, std::uint32_t op) {
  auto record = std::make_shared<Record>();
  // The index is not checked, so `op` must be below the number of operations.
  const OperationRow& o = tables.Operations[op];
  Unpacker u(tables, *record);
  model::CommandSpec& s = record->Spec;
  s.Group = u.text(o.Group);
  s.Use = u.text(o.Use);
  s.Aliases = u.list(o.Aliases);
  u.shortcuts(o.Shortcuts);
  s.Short = u.text(o.Short);
  s.Long = u.text(o.Long);
  s.Example = u.text(o.Example);
  u.examples(o.Examples);
  s.OperationID = u.text(o.OperationID);
  s.Hidden = (o.Marks & mark::Hidden) != 0;
  s.Deprecated = (o.Marks & mark::Deprecated) != 0;
  s.Method = u.text(o.Method);
  s.PathTpl = u.text(o.PathTpl);
  s.DefaultHostname = u.text(o.DefaultHostname);
  u.params(o.Params);
  u.body(o);
  u.output(o);
  u.security(o);
  s.Notes = u.list(o.Notes);
  s.Prerequisites = u.list(o.Prerequisites);
  u.knownErrors(o.KnownErrors);
  // This shares ownership of the record but points at its spec, so the storage behind the views
  // lives until the last copy is released.
  return std::shared_ptr<const model::CommandSpec>(record, &record->Spec);
}

// The returned views point into the text pool, so listing many operations allocates no records.
model::OperationHead TableSource::head(std::size_t op) const {
  const OperationRow& o = tables_.Operations[op];
  return {tables_.text(o.Group), tables_.text(o.Use), (o.Marks & mark::Hidden) != 0, (o.Marks & mark::Deprecated) != 0,
          o.Shortcuts.Count > 0, tables_.text(o.Short)};
}

std::optional<model::IdCompletionHint> TableSource::idCompletion(std::size_t op, std::string_view flag) const {
  const auto rows = tables_.IdCompletions;
  // The binary search relies on rows sorted by operation. For rows of operations 2, 5, 5, 9, a
  // search for 5 starts at the second row and stops at 9; a search for 6 lands on 9 and finds
  // nothing.
  auto it = std::lower_bound(rows.begin(), rows.end(), op,
                             [](const IdCompletionRow& row, std::size_t o) { return row.Operation < o; });
  for (; it != rows.end() && it->Operation == op; ++it)
    if (tables_.text(it->Flag) == flag)
      return model::IdCompletionHint{it->List, tables_.text(it->Items), tables_.text(it->ID), tables_.text(it->Description)};
  return std::nullopt;
}

}  // namespace ferno::generated
