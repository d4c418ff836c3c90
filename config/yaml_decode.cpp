#include "config/yaml_decode.h"

#include <fmt/format.h>

#include "support/quote.h"

namespace ferno::config::yamldecode {
namespace {

std::string kindName(const YAML::Node& node) {
  switch (node.Type()) {
    case YAML::NodeType::Map: return "!!map";
    case YAML::NodeType::Sequence: return "!!seq";
    case YAML::NodeType::Null: return "!!null";
    default: return "!!str";
  }
}

[[noreturn]] void mismatch(const YAML::Node& node, std::string_view into) {
  throw YamlTypeError(node.Mark().line + 1, kindName(node), std::string(into));
}

// yaml-cpp's fixed message without the document text some messages end in ("unknown escape
// character: x", "key not found: k", "operator[] call on a scalar (key: \"k\")").
std::string_view fixedPart(std::string_view msg) {
  for (std::string_view cut : {": ", " ("})
    if (auto at = msg.find(cut); at != std::string_view::npos) msg = msg.substr(0, at);
  return msg;
}

}  // namespace

YamlTypeError::YamlTypeError(int line, std::string found, std::string into)
    : line_(line), found_(std::move(found)), into_(std::move(into)) {
  compose();
}

void YamlTypeError::nameKey(std::string_view key) {
  if (!key_.empty()) return;
  key_ = key;
  compose();
}

void YamlTypeError::compose() {
  std::string keyPart = key_.empty() ? std::string() : fmt::format("key {}: ", quote(key_));
  text_ = fmt::format("yaml: line {}: {}cannot unmarshal {} into {}", line_, keyPart, found_, into_);
}

bool absent(const YAML::Node& node) { return !node.IsDefined() || node.IsNull(); }

void requireMapping(const YAML::Node& node, std::string_view into) {
  if (absent(node) || node.IsMap()) return;
  mismatch(node, into);
}

void requireSequence(const YAML::Node& node, std::string_view into) {
  if (absent(node) || node.IsSequence()) return;
  mismatch(node, into);
}

YAML::Node field(const YAML::Node& mapping, const char* key) {
  if (!mapping.IsDefined() || !mapping.IsMap()) return YAML::Node(YAML::NodeType::Undefined);
  const YAML::Node& constMapping = mapping;
  return constMapping[key];
}

std::string readString(const YAML::Node& node) {
  if (absent(node)) return {};
  if (!node.IsScalar()) mismatch(node, "string");
  return node.Scalar();
}

bool readBool(const YAML::Node& node) {
  if (absent(node)) return false;
  bool value = false;
  if (!node.IsScalar() || !YAML::convert<bool>::decode(node, value)) mismatch(node, "bool");
  return value;
}

std::int64_t readInt64(const YAML::Node& node) {
  if (absent(node)) return 0;
  std::int64_t value = 0;
  if (!node.IsScalar() || !YAML::convert<std::int64_t>::decode(node, value)) mismatch(node, "int64");
  return value;
}

std::vector<std::string> readStrings(const YAML::Node& node) {
  std::vector<std::string> out;
  if (absent(node)) return out;
  requireSequence(node, "[]string");
  for (const auto& item : node) out.push_back(readString(item));
  return out;
}

std::map<std::string, std::string> readStringMap(const YAML::Node& node) {
  std::map<std::string, std::string> out;
  if (absent(node)) return out;
  if (!node.IsMap()) mismatch(node, "map[string]string");
  for (const auto& kv : node) out[readString(kv.first)] = readString(kv.second);
  return out;
}

std::string yamlErrorText(const std::exception& e) {
  if (const auto* parse = dynamic_cast<const YAML::Exception*>(&e)) {
    const std::string_view msg = fixedPart(parse->msg);
    if (parse->mark.is_null()) return fmt::format("yaml: {}", msg);
    return fmt::format("yaml: line {}, column {}: {}", parse->mark.line + 1, parse->mark.column + 1, msg);
  }
  return e.what();
}

}  // namespace ferno::config::yamldecode
