#include "config/yaml_document.h"

#include <algorithm>
#include <map>
#include <memory>

#include <fmt/format.h>
#include "config/yaml_library.h"
#include "support/text.h"

namespace ferno::config {
namespace {

// Made on first use: a static object with a destructor would run code in every start of the program.
const YamlNode& undefinedNode() {
  static const YamlNode node;
  return node;
}

bool isNullText(std::string_view s) { return s.empty() || s == "~" || s == "null" || s == "Null" || s == "NULL"; }

std::string_view textOf(const yaml_char_t* s) {
  return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

Error yamlParseError(const yaml_parser_t& parser, std::string_view text) {
  const std::string_view problem = parser.problem ? parser.problem : "cannot parse the document";
  if (parser.error == YAML_READER_ERROR) {
    // The reader names a byte offset, not a place.
    return errorf("yaml: line {}: {}", lineNumberAt(text, parser.problem_offset), problem);
  }
  return errorf("yaml: line {}, column {}: {}", parser.problem_mark.line + 1, parser.problem_mark.column + 1, problem);
}

// The parser and its current event, released however the reading ends.
struct Parser {
  const YamlLibrary& yaml;
  yaml_parser_t parser;
  yaml_event_t event;
  bool haveEvent = false;

  explicit Parser(const YamlLibrary& library) : yaml(library) { yaml.parser_initialize(&parser); }
  ~Parser() {
    release();
    yaml.parser_delete(&parser);
  }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  bool next() {
    release();
    haveEvent = yaml.parser_parse(&parser, &event) == 1;
    return haveEvent;
  }
  void release() {
    if (haveEvent) yaml.event_delete(&event);
    haveEvent = false;
  }
};

}  // namespace

const YamlNode& YamlNode::operator[](std::string_view key) const {
  if (kind != Kind::Mapping) return undefinedNode();
  for (const auto& [k, v] : members)
    if (k->kind == Kind::Scalar && k->scalar == key) return *v;
  return undefinedNode();
}

Result<YamlDocument> YamlDocument::parse(std::string_view text) {
  // libyaml reads these as line breaks (YAML 1.1) and would fold them into a space inside a quoted
  // value, changing a credential without a word; YAML 1.2 keeps them as characters. A file that has
  // them raw is refused, so nothing is read differently than it was written (vorn writes them as
  // escapes).
  std::size_t first = std::string_view::npos;
  for (std::string_view mark : {"\u0085", "\u2028", "\u2029"}) first = std::min(first, text.find(mark));
  if (first != std::string_view::npos) {
    return failf("yaml: line {}: U+0085, U+2028 and U+2029 must be written as escapes", lineNumberAt(text, first));
  }
  auto yaml = yamlLibrary();
  if (!yaml) return fail(yaml.error());
  YamlDocument doc;
  Parser p(**yaml);
  if (p.parser.error != YAML_NO_ERROR) return fail(Error("yaml: cannot start the parser"));
  (*yaml)->parser_set_input_string(&p.parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  (*yaml)->parser_set_encoding(&p.parser, YAML_UTF8_ENCODING);

  // Open collections; a mapping's pending key waits here for its value.
  struct Open {
    YamlNode* node;
    const YamlNode* key = nullptr;
  };
  std::vector<Open> open;
  std::map<std::string, const YamlNode*, std::less<>> anchors;

  const auto place = [&](const YamlNode* node) {
    if (open.empty()) {
      doc.root_ = node;
      return;
    }
    Open& top = open.back();
    if (top.node->kind == YamlNode::Kind::Sequence) {
      top.node->items.push_back(node);
    } else if (!top.key) {
      top.key = node;
    } else {
      top.node->members.emplace_back(top.key, node);
      top.key = nullptr;
    }
  };
  const auto make = [&](YamlNode::Kind kind, const yaml_event_t& event) {
    YamlNode& node = doc.nodes_.emplace_back();
    node.kind = kind;
    node.line = static_cast<int>(event.start_mark.line);
    return &node;
  };
  const auto remember = [&](const yaml_char_t* anchor, const YamlNode* node) {
    if (anchor) anchors.insert_or_assign(std::string(textOf(anchor)), node);
  };

  for (bool done = false; !done;) {
    if (!p.next()) return fail(yamlParseError(p.parser, text));
    const yaml_event_t& e = p.event;
    switch (e.type) {
      case YAML_SCALAR_EVENT: {
        const auto& s = e.data.scalar;
        const std::string_view value(reinterpret_cast<const char*>(s.value), s.length);
        const bool null = s.style == YAML_PLAIN_SCALAR_STYLE && !s.tag && isNullText(value);
        YamlNode* node = make(null ? YamlNode::Kind::Null : YamlNode::Kind::Scalar, e);
        node->scalar = value;
        remember(s.anchor, node);
        place(node);
        break;
      }
      case YAML_SEQUENCE_START_EVENT:
      case YAML_MAPPING_START_EVENT: {
        const bool sequence = e.type == YAML_SEQUENCE_START_EVENT;
        YamlNode* node = make(sequence ? YamlNode::Kind::Sequence : YamlNode::Kind::Mapping, e);
        remember(sequence ? e.data.sequence_start.anchor : e.data.mapping_start.anchor, node);
        place(node);
        open.push_back(Open{node});
        break;
      }
      case YAML_SEQUENCE_END_EVENT:
      case YAML_MAPPING_END_EVENT:
        open.pop_back();
        break;
      case YAML_ALIAS_EVENT: {
        const auto found = anchors.find(textOf(e.data.alias.anchor));
        if (found == anchors.end())
          return failf("yaml: line {}, column {}: unknown anchor", e.start_mark.line + 1, e.start_mark.column + 1);
        place(found->second);
        break;
      }
      case YAML_DOCUMENT_END_EVENT:
      case YAML_STREAM_END_EVENT:
        // Only the first document counts; what follows it is not read.
        done = true;
        break;
      default:
        break;
    }
  }
  if (!doc.root_) {
    YamlNode& null = doc.nodes_.emplace_back();
    null.kind = YamlNode::Kind::Null;
    doc.root_ = &null;
  }
  return doc;
}

}  // namespace ferno::config
