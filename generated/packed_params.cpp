/*
 * Turns one operation's slice of the packed parameter table into records whose enum lists are
 * ranges of a single vector in the returned table.
 */
#include "generated/packed_params.h"

namespace ferno::generated {

ParamTable unpackParams(const PackedParams& packed, std::uint32_t first, std::uint32_t count) {
  ParamTable table;
  // subspan does not check its range: first + count must not exceed the number of packed
  // parameters.
  const std::span<const PackedParam> params = packed.Params.subspan(first, count);
  std::size_t enums = 0;
  for (const PackedParam& p : params) enums += p.EnumCount;
  // Sized once: the records' enum lists are ranges of it.
  table.Enums.reserve(enums);
  table.Params.reserve(count);
  for (const PackedParam& p : params) {
    // With enum counts 2, 0 and 3, the ranges start at 0, 2 and 2.
    const std::size_t firstEnum = table.Enums.size();
    for (std::uint32_t e = 0; e < p.EnumCount; ++e) table.Enums.push_back(textAt(packed.Text, packed.Enums[p.FirstEnum + e]));
    table.Params.push_back(model::ParamSpec{
        .Name = textAt(packed.Text, p.Name),
        .Flag = textAt(packed.Text, p.Flag),
        .In = textAt(packed.Text, p.In),
        .ValueType = textAt(packed.Text, p.ValueType),
        .Help = textAt(packed.Text, p.Help),
        .Required = p.Required,
        .Default = textAt(packed.Text, p.Default),
        .Enum = std::span<const std::string_view>(table.Enums.data() + firstEnum, p.EnumCount),
        .Format = textAt(packed.Text, p.Format),
        .Deprecated = p.Deprecated,
    });
  }
  // Moving the table keeps its spans valid; a copy's spans would still point into the original.
  return table;
}

}  // namespace ferno::generated
