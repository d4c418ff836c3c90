#include "output/table.h"

#include <algorithm>
#include <optional>
#include <span>

#include "output/align_tabs.h"
#include "output/render_json.h"
#include "output/write_all.h"
#include "support/json_path.h"
#include "support/json_value.h"
#include "support/json_writer.h"
#include "support/number_format.h"
#include "support/out_stream.h"
#include "support/quote.h"
#include "support/text.h"

namespace ferno::output {
namespace {

constexpr std::size_t kMaxAutoColumns = 6;
constexpr int kAutoDepth = 2;
constexpr int kHintDepth = 4;

void objectElements(const rapidjson::Value& array, Rows& rows) {
  for (const auto& e : array.GetArray())
    if (e.IsObject()) rows.push_back(&e);
}

// A nested cell as "map[k:v ...]" and "[a b ...]", at whatever depth the answer nests.
void appendNested(std::string& out, const rapidjson::Value& root) {
  SortedWalk walk(root);
  for (SortedWalk::Step step; walk.next(step);) {
    if (step.close) {
      out.push_back(']');
      continue;
    }
    if (!step.first) out.push_back(' ');
    if (step.name) {
      out += stringOf(*step.name);
      out.push_back(':');
    }
    const rapidjson::Value& v = *step.value;
    switch (v.GetType()) {
      case rapidjson::kNullType: out += "<nil>"; break;
      case rapidjson::kFalseType: out += "false"; break;
      case rapidjson::kTrueType: out += "true"; break;
      case rapidjson::kStringType: out += stringOf(v); break;
      case rapidjson::kNumberType: out += formatShortestG(v.GetDouble()); break;
      case rapidjson::kObjectType: out += "map["; break;
      case rapidjson::kArrayType: out.push_back('['); break;
    }
  }
}

std::size_t dots(std::string_view s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '.')); }

// collectPaths with one path buffer and one member buffer for the whole walk: a list answer's rows
// mostly repeat the same paths, which then cost no allocation. `found` is called with each path.
template <class Found>
void collectPathsInto(const rapidjson::Value& value, std::string& path, int depthLimit,
                      std::vector<const rapidjson::Value::Member*>& members, const Found& found) {
  if (!value.IsObject()) return;
  const std::size_t base = members.size();
  appendSortedMembers(value, members);
  const std::size_t end = members.size();
  const std::size_t prefixSize = path.size();
  for (std::size_t i = base; i < end; ++i) {
    const auto* m = members[i];
    const rapidjson::Value& v = m->value;
    if (v.IsNull() || v.IsArray()) continue;
    path.resize(prefixSize);
    if (prefixSize > 0) path.push_back('.');
    path += stringOf(m->name);
    if (v.IsObject()) {
      if (static_cast<long long>(dots(path)) + 1 < depthLimit) collectPathsInto(v, path, depthLimit, members, found);
      continue;
    }
    found(path);
  }
  path.resize(prefixSize);
  members.resize(base);
}


std::set<std::string> pathsOf(const Rows& rows, int depthLimit) {
  std::set<std::string> paths;
  for (const auto* row : rows) collectPaths(*row, "", depthLimit, paths);
  return paths;
}

// The automatic choice from the paths present in the rows.
std::vector<std::string> pickColumnsFrom(const std::set<std::string>& present) {
  std::vector<std::string> columns;
  if (present.empty()) return columns;
  for (const auto& p : preferredColumns()) {
    if (columns.size() >= kMaxAutoColumns) break;
    if (present.contains(p) && std::find(columns.begin(), columns.end(), p) == columns.end()) columns.push_back(p);
  }
  // The set iterates in ascending byte order.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& p : present) {
      const bool dotted = p.find('.') != std::string::npos;
      if (dotted != (pass == 1)) continue;
      if (std::find(columns.begin(), columns.end(), p) == columns.end()) columns.push_back(p);
    }
  }
  if (columns.size() > kMaxAutoColumns) columns.resize(kMaxAutoColumns);
  return columns;
}

// The hinted columns present in the rows (`hinted`: their paths to the hint depth), else the
// automatic choice from the paths `autoPaths` gives.
template <class AutoPaths>
std::vector<std::string> chooseColumnsFrom(const std::set<std::string>& hinted, AutoPaths autoPaths,
                                           const RenderHints& hints) {
  std::vector<std::string> columns;
  for (const auto& c : hints.DefaultColumns)
    if (hinted.contains(c)) columns.push_back(c);
  if (!columns.empty()) return columns;
  return pickColumnsFrom(autoPaths());
}

// Headers and cells are the server's text: control characters are shown escaped, while a tab or
// line break inside a value stays as it is (it only disturbs the alignment).
std::string headerLine(const std::vector<std::string>& columns) {
  std::string text;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i) text.push_back('\t');
    text += terminalSafe(columnHeader(columns[i]), LineBreaks::Keep);
  }
  text.push_back('\n');
  return text;
}

void appendRow(std::string& text, const std::vector<std::string>& columns, const rapidjson::Value& row) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i) text.push_back('\t');
    // The cell as lookupPath gives it, without copying a text value first.
    const rapidjson::Value* v = getMemberPath(row, columns[i]);
    if (!v) continue;
    if (v->IsString()) appendTerminalSafe(text, stringOf(*v), LineBreaks::Keep);
    else appendTerminalSafe(text, stringify(*v), LineBreaks::Keep);
  }
  text.push_back('\n');
}

// The paths of rows one after another, as collectPaths adds them to `paths`: the rows of a list
// mostly have the paths of the row before, which are then not looked up in the set again.
class RowPaths {
 public:
  RowPaths(int depthLimit, std::set<std::string>& paths) : depthLimit_(depthLimit), paths_(paths) {}
  void add(const rapidjson::Value& row) {
    current_.clear();
    path_.clear();
    collectPathsInto(row, path_, depthLimit_, members_, [&](const std::string& p) {
      current_ += p;
      current_.push_back('\0');
    });
    if (current_ == previous_) return;
    for (std::size_t at = 0; at < current_.size();) {
      const std::size_t end = current_.find('\0', at);
      key_.assign(current_, at, end - at);
      if (!paths_.contains(key_)) paths_.insert(key_);
      at = end + 1;
    }
    std::swap(current_, previous_);
  }

 private:
  int depthLimit_;
  std::set<std::string>& paths_;
  std::string path_;
  std::vector<const rapidjson::Value::Member*> members_;
  std::string current_, previous_;  // a row's paths, each ended by a NUL byte
  std::string key_;
};

// The table of rows that are elements of one array of the answer, decoded one element at a time
// (once for the columns, once for the cells) so that its size in memory stays that of the body.
// Without rows or columns the answer is written as JSON from the same parts.
Status renderElementTable(const JsonParts& parts, std::span<const JsonParts::Span> elements, OutStream& out,
                          const RenderHints& hints, std::size_t bodySize) {
  std::set<std::string> hinted, automatic;
  RowPaths hintedPaths(kHintDepth, hinted), automaticPaths(kAutoDepth, automatic);
  bool anyRow = false;
  parts.forEachElement(elements, [&](const rapidjson::Value& element) {
    if (!element.IsObject()) return;
    anyRow = true;
    if (!hints.DefaultColumns.empty()) hintedPaths.add(element);
    automaticPaths.add(element);
  });
  const auto columns = anyRow ? chooseColumnsFrom(hinted, [&] { return automatic; }, hints) : std::vector<std::string>();
  if (columns.empty()) return renderJSON(parts, out, hints.Colour);
  std::string text;
  // The cells are a fraction of the answer's text; room for a quarter of it is seldom outgrown (on
  // small pages: only what the cells fill takes memory).
  text.reserve(bodySize / 4);
  text += headerLine(columns);
  parts.forEachElement(elements, [&](const rapidjson::Value& element) {
    if (element.IsObject()) appendRow(text, columns, element);
  });
  return writeAlignedTabs(out, text, 2, hints.Colour);
}

// The array the rows are the elements of, when it can be found without decoding the whole answer:
// a top-level array, or the member of a top-level object that the list path (one plain key) or,
// without a list path, "items" names. `none` when the answer has no rows at all; nullopt when the
// whole answer must be decoded to find them.
std::optional<std::span<const JsonParts::Span>> rowElements(const JsonParts& parts, std::string_view listPath) {
  static constexpr std::span<const JsonParts::Span> none;
  switch (parts.kind()) {
    case JsonParts::Kind::Array: return std::span<const JsonParts::Span>(parts.elements());
    case JsonParts::Kind::Other: return none;
    case JsonParts::Kind::Object: break;
  }
  if (listPath.empty()) {
    const JsonParts::Member* items = parts.findMember("items");
    // Without an "items" list the object itself is the one row.
    if (!items || !items->isArray) return std::nullopt;
    return parts.elementsOf(*items);
  }
  const auto segments = parsePath(listPath);
  if (segments.size() != 1 || segments[0].idx >= 0) return std::nullopt;
  const JsonParts::Member* list = parts.findMember(segments[0].key);
  if (!list || !list->isArray) return none;
  return parts.elementsOf(*list);
}

}  // namespace

const std::vector<std::string>& preferredColumns() {
  static const std::vector<std::string> columns = {
      "metadata.name", "name", "metadata.namespace", "namespace", "status.phase", "phase", "status.ready",
      "kind", "type", "spec.provider", "spec.region", "status.version", "spec.version",
      "metadata.creationTimestamp", "creationTimestamp", "id", "uid", "uuid", "modelName",
  };
  return columns;
}

Rows extractRows(const rapidjson::Value& document, std::string_view listPath) {
  Rows rows;
  if (document.IsArray()) {
    objectElements(document, rows);
  } else if (document.IsObject() && listPath.empty()) {
    const rapidjson::Value* items = findMember(document, "items");
    if (items && items->IsArray()) {
      objectElements(*items, rows);
    } else {
      rows.push_back(&document);
    }
  } else if (document.IsObject()) {
    const rapidjson::Value* list = getNestedPath(document, listPath);
    if (list && list->IsArray()) objectElements(*list, rows);
  }
  return rows;
}

void collectPaths(const rapidjson::Value& value, std::string_view prefix, int depthLimit,
                  std::set<std::string>& paths) {
  std::string path(prefix);
  std::vector<const rapidjson::Value::Member*> members;
  collectPathsInto(value, path, depthLimit, members, [&](const std::string& p) {
    if (!paths.contains(p)) paths.insert(p);
  });
}

std::vector<std::string> pickColumns(const Rows& rows) { return pickColumnsFrom(pathsOf(rows, kAutoDepth)); }

std::vector<std::string> chooseColumns(const Rows& rows, const RenderHints& hints) {
  const std::set<std::string> hinted = hints.DefaultColumns.empty() ? std::set<std::string>() : pathsOf(rows, kHintDepth);
  return chooseColumnsFrom(hinted, [&] { return pathsOf(rows, kAutoDepth); }, hints);
}

std::string stringify(const rapidjson::Value& value) {
  switch (value.GetType()) {
    case rapidjson::kNullType: return "";
    case rapidjson::kFalseType: return "false";
    case rapidjson::kTrueType: return "true";
    case rapidjson::kStringType: return std::string(stringOf(value));
    case rapidjson::kNumberType: {
      const double d = value.GetDouble();
      if (isInt64Value(d)) return std::to_string(static_cast<long long>(d));
      return formatShortestG(d);
    }
    default: {
      std::string out;
      appendNested(out, value);
      return out;
    }
  }
}

std::string lookupPath(const rapidjson::Value& row, std::string_view path) {
  const rapidjson::Value* v = getMemberPath(row, path);
  return v ? stringify(*v) : std::string();
}

std::string columnHeader(std::string_view path) {
  const auto dot = path.rfind('.');
  return toUpper(dot == std::string_view::npos ? path : path.substr(dot + 1));
}

Status writeTable(const std::vector<std::string>& columns, const Rows& rows, OutStream& out, const Palette* colour) {
  std::string text = headerLine(columns);
  for (const auto* row : rows) appendRow(text, columns, *row);
  return writeAlignedTabs(out, text, 2, colour);
}

Status renderTable(std::string_view body, OutStream& out, const RenderHints& hints) {
  auto parts = JsonParts::open(body);
  if (!parts) return writeUnrendered(out, body);
  if (auto elements = rowElements(*parts, hints.ListPath)) return renderElementTable(*parts, *elements, out, hints, body.size());
  Status result;
  const JsonParts::Span whole = parts->whole();
  parts->forEach({&whole, 1}, [&](const rapidjson::Value& doc) {
    const Rows rows = extractRows(doc, hints.ListPath);
    const auto columns = rows.empty() ? std::vector<std::string>() : chooseColumns(rows, hints);
    if (!columns.empty()) {
      result = writeTable(columns, rows, out, hints.Colour);
      return;
    }
    // Pretty JSON from the same decode.
    JsonWriter w(JsonStyle::Indented, out);
    w.colour(hints.Colour).value(doc).newline();
    if (!w.flush()) result = fail(writeError());
  });
  return result;
}

}  // namespace ferno::output
