#pragma once
// Operation parameters kept as offsets into one text, which the loader need not touch, and made
// into records for one operation at a time, when its command is first built.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "generated/packed_text.h"
#include "model/spec.h"

namespace ferno::generated {

// One parameter; its allowed values are a range of the enum table.
struct PackedParam {
  PackedText Name;
  PackedText Flag;
  PackedText In;
  PackedText ValueType;
  PackedText Help;
  PackedText Default;
  PackedText Format;
  std::uint32_t FirstEnum = 0;
  std::uint32_t EnumCount = 0;
  bool Required = false;
  bool Deprecated = false;
};

struct PackedParams {
  std::string_view Text;
  std::span<const PackedParam> Params;
  std::span<const PackedText> Enums;
};

// The records of one operation's parameters; their views point into `Text` and into the table's
// own storage, so the table lives as long as the records are used.
struct ParamTable {
  std::vector<model::ParamSpec> Params;
  std::vector<std::string_view> Enums;
};

// The records of parameters [first, first + count) of `packed`.
ParamTable unpackParams(const PackedParams& packed, std::uint32_t first, std::uint32_t count);

}  // namespace ferno::generated
