#pragma once
// Schema trees kept as offsets into one text and indices into tables of their own, which the loader
// need not touch, and made into linked records on first use.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "generated/packed_text.h"
#include "model/spec.h"

namespace ferno::generated {

// One node; its properties and required names are ranges of the property and name tables, and
// `Items` is the index of its element node, or -1.
struct PackedSchemaNode {
  PackedText Ref;
  PackedText Type;
  std::uint32_t FirstProperty = 0;
  std::uint32_t PropertyCount = 0;
  std::uint32_t FirstRequired = 0;
  std::uint32_t RequiredCount = 0;
  std::int32_t Items = -1;
};

struct PackedSchemaProperty {
  PackedText Name;
  std::uint32_t Node = 0;  // the member's schema node
};

struct PackedSchemas {
  std::string_view Text;
  // Every node's property nodes and element node come before it.
  std::span<const PackedSchemaNode> Nodes;
  std::span<const PackedSchemaProperty> Properties;
  std::span<const PackedText> Required;
};

// The records, one per node and in the same order; their views point into `Text` and into the
// table's own storage, so the table lives as long as the records are used.
struct SchemaTable {
  std::vector<model::SchemaSpec> Nodes;
  std::vector<model::SchemaProperty> Properties;
  std::vector<std::string_view> Required;
};

SchemaTable unpackSchemas(const PackedSchemas& packed);

}  // namespace ferno::generated
