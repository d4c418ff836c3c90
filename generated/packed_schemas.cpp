/*
 * Links packed schema nodes into records in one forward pass: each node copies its members'
 * finished records and points to its element node, so a child placed after its parent would be
 * copied while still blank.
 */
#include "generated/packed_schemas.h"

namespace ferno::generated {

SchemaTable unpackSchemas(const PackedSchemas& packed) {
  SchemaTable table;
  // Sized once: nodes and properties are referred to by address.
  table.Nodes.resize(packed.Nodes.size());
  table.Properties.reserve(packed.Properties.size());
  table.Required.reserve(packed.Required.size());
  for (const PackedText& name : packed.Required) table.Required.push_back(textAt(packed.Text, name));
  for (std::size_t i = 0; i < packed.Nodes.size(); ++i) {
    const PackedSchemaNode& node = packed.Nodes[i];
    model::SchemaSpec& out = table.Nodes[i];
    out.Ref = textAt(packed.Text, node.Ref);
    out.Type = textAt(packed.Text, node.Type);
    // The range starts at the output's current size, while node.FirstProperty indexes the packed
    // table.
    const std::size_t first = table.Properties.size();
    for (std::uint32_t p = 0; p < node.PropertyCount; ++p) {
      const PackedSchemaProperty& property = packed.Properties[node.FirstProperty + p];
      // Member schemas are held by value: copies of nodes made earlier.
      table.Properties.push_back({textAt(packed.Text, property.Name), table.Nodes[property.Node]});
    }
    out.Properties = std::span<const model::SchemaProperty>(table.Properties.data() + first, node.PropertyCount);
    // Required names were copied one for one, so packed indices apply unchanged.
    out.Required = std::span<const std::string_view>(table.Required.data() + node.FirstRequired, node.RequiredCount);
    // Index 0 is a real node; only negative values mean no element.
    if (node.Items >= 0) out.Items = &table.Nodes[static_cast<std::size_t>(node.Items)];
  }
  return table;
}

}  // namespace ferno::generated
