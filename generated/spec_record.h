#pragma once
// One operation record of a generated module, with the storage its views and pointers refer to.
//
// The module writes each record in code (one assignment per field) the first time it is asked for,
// instead of keeping constant tables: every pointer of a static table costs each start of the
// program a write by the loader, on pages most runs never read, while code that stores the address
// of a text needs no fixing. Only the heads (group and visibility of every operation, which
// mounting reads) stay a table, and it holds offsets, not pointers.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "generated/packed_text.h"
#include "model/spec.h"

namespace ferno::generated {

struct SpecRecord {
  model::CommandSpec Spec;
  model::RequestBody Body;
  model::PaginationHint Pagination;
  model::StreamingHint Streaming;
  model::SecurityHint Security;
  // Every list of texts of the record (aliases, columns, notes, scopes, ...), one after another.
  // Each vector is reserved to its final size before the first element is added, so the lists
  // (ranges of the vectors) stay valid.
  std::vector<std::string_view> Texts;
  std::vector<model::KnownError> KnownErrors;
  std::vector<model::CommandExample> Examples;
  std::vector<model::ExampleOutputHints> ExampleHints;
  std::vector<model::CommandShortcut> Shortcuts;
  std::vector<model::ShortcutParam> ShortcutParams;

  // The last `count` elements added to one of the vectors, as one list.
  template <class T>
  static std::span<const T> last(const std::vector<T>& added, std::size_t count) {
    return {added.data() + added.size() - count, count};
  }
};

// What mounting reads of an operation, as offsets into the module's text of heads.
struct PackedSpecHead {
  PackedText Group;
  PackedText Use;
  bool Hidden = false;
  bool Deprecated = false;
  bool HasShortcuts = false;
};

inline model::SpecHead unpackHead(std::string_view text, const PackedSpecHead& head) {
  return {textAt(text, head.Group), textAt(text, head.Use), head.Hidden, head.Deprecated, head.HasShortcuts};
}

}  // namespace ferno::generated
