#pragma once
// A YAML document read whole into a tree with libyaml's parser, for the strict decoders in
// yaml_decode.h. libyaml is a C library: it brings no C++ stream or locale start-up with it, which a
// short run of the program would otherwise pay before it reads any file.
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/error.h"

namespace ferno::config {

struct YamlNode {
  // Undefined stands for a key a mapping lacks. Null is a plain empty, "~", "null", "Null" or "NULL"
  // value without a tag.
  enum class Kind { Undefined, Null, Scalar, Sequence, Mapping };

  Kind kind = Kind::Undefined;
  int line = 0;        // counted from 0, where the node starts
  std::string scalar;  // the text of a scalar (Null keeps what was written)
  std::vector<const YamlNode*> items;                                // a sequence's items
  std::vector<std::pair<const YamlNode*, const YamlNode*>> members;  // a mapping's keys and values, in order

  bool isDefined() const { return kind != Kind::Undefined; }
  bool isNull() const { return kind == Kind::Null; }
  bool isScalar() const { return kind == Kind::Scalar; }
  bool isSequence() const { return kind == Kind::Sequence; }
  bool isMapping() const { return kind == Kind::Mapping; }
  // The value of the first member whose key is the scalar `key`; an undefined node when there is none
  // or this is not a mapping.
  const YamlNode& operator[](std::string_view key) const;
};

class YamlDocument {
 public:
  // The first document of `text` (an empty text gives a null root); an alias is the node its anchor
  // names, which may be a collection that holds the alias. Errors read "yaml: line <l>, column <c>:
  // <problem>", or "yaml: line <l>: <problem>" for a character the reader refuses; they never quote
  // the document, which may hold secrets.
  static Result<YamlDocument> parse(std::string_view text);

  // Moving keeps every node where it is; a copy would point into the original.
  YamlDocument(YamlDocument&&) = default;
  YamlDocument& operator=(YamlDocument&&) = default;
  YamlDocument(const YamlDocument&) = delete;
  YamlDocument& operator=(const YamlDocument&) = delete;

  const YamlNode& root() const { return *root_; }

 private:
  YamlDocument() = default;
  std::deque<YamlNode> nodes_;  // a deque keeps every node where it is while the tree grows
  const YamlNode* root_ = nullptr;
};

}  // namespace ferno::config
