// Build-time generator: turns the reviewed operation data file into the module's constant tables
// (generated/module_tables.h: offsets into one text pool, no pointers), and into the module's command
// reference page of the agent skill, from the data as module_data.h reads and checks it.
//
// Usage: module_gen <data.json> <output.cpp> <reference.md> [--ids <ids.json>] [namespace]
// The optional namespace (inside ferno::generated) holds the module's functions instead, so that a
// test can build a second module beside the real one. The ids file says which parameters name a
// resource that a list operation returns, for completing their values (see readIdCompletions).
#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "generated/tools/module_data.h"
#include "support/ascii.h"
#include "support/cpp_literal.h"
#include "support/text.h"

namespace {

using namespace ferno::modulegen;

// The group command's name: the first word of the lower-cased group name, as the builder names it.
std::string groupWord(const std::string& group) {
  return ferno::asciiLower(group.substr(0, group.find_first_of(" \t")));
}

// One table of generated/module_tables.h being written: its rows as C++ initialisers.
struct Table {
  const char* type;    // of the rows
  const char* name;    // of the array
  const char* member;  // of ModuleTables, which holds the array
  std::ostringstream rows{};
  size_t count = 0;

  void add(const std::string& row) {
    rows << "    {" << row << "},\n";
    ++count;
  }
  // The array, when it has rows (an array cannot be empty).
  void define(std::ostream& os) const {
    if (count > 0) os << "constexpr " << type << ' ' << name << "[] = {\n" << rows.str() << "};\n";
  }
  std::string span() const { return count > 0 ? name : "{}"; }
};

// Writes the module's tables: every text into one pool, every record as rows of offsets.
class Emitter {
 public:
  // The schema nodes, in the order of `s` (children before their parents).
  void schemas(const Schemas& s) {
    for (const Node& n : s.nodes) {
      const std::string props = range(properties_, n.properties, [&](const auto& p) {
        return cells({{"Name", text(p.first)}, {"Node", std::to_string(p.second)}});
      });
      const std::string required = list(n.required);
      nodes_.add(cells({{"Ref", text(n.ref)}, {"Type", text(n.type)}, {"Properties", props}, {"Required", required},
                        {"Items", n.items >= 0 ? std::to_string(n.items) : ""}}));
    }
  }

  void op(const Op& o) {
    paths_.push_back({groupWord(o.group), o.use, operations_.count});
    // The row in groups of cells, each group one call, as the pool's order asks (see cells).
    std::string row = cells({{"Group", text(o.group)}, {"Use", text(o.use)}, {"Short", text(o.shortHelp)},
                             {"Long", text(o.longHelp)}, {"Example", text(o.example)},
                             {"OperationID", text(o.operationID)}, {"Method", text(o.method)}, {"PathTpl", text(o.path)},
                             {"DefaultHostname", text(o.defaultHostname)}, {"Aliases", texts(o.aliases)},
                             {"Notes", texts(o.notes)}, {"Prerequisites", texts(o.prerequisites)},
                             {"Params", [&] { return params(o); }}, {"Shortcuts", [&] { return shortcuts(o); }},
                             {"Examples", [&] { return examples(o); }}, {"KnownErrors", [&] { return knownErrors(o); }}});
    row += cells({{"BodyMediaType", text(o.mediaType)}, {"BodyTemplate", text(o.bodyTemplate)},
                  {"BodyMergePath", text(o.mergePath)}, {"BodySchema", o.hasBody ? std::to_string(o.schema) : ""}});
    row += cells({{"ListPath", text(o.listPath)}, {"ResponseMediaType", text(o.responseMediaType)},
                  {"Columns", texts(o.columns)}});
    row += cells({{"PaginationStrategy", text(o.paginationStrategy)}, {"PaginationTokenParam", text(o.tokenParam)},
                  {"PaginationTokenField", text(o.tokenField)}, {"PaginationLimitParam", text(o.limitParam)}});
    row += cells({{"StreamingStrategy", text(o.streaming)}});
    row += cells({{"Scopes", texts(o.scopes)}, {"Marks", marks(o)}});
    // A comment names the operation; a backslash or control character could end it early.
    std::string label = o.group + " / " + o.use;
    for (char& ch : label)
      if (ch == '\\' || static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ch = '?';
    operations_.rows << "    // " << label << "\n";
    operations_.add(trimmed(row));
  }

  // The id completions, sorted by operation and flag.
  void idCompletions(const std::vector<IdCompletion>& rows) {
    for (const IdCompletion& r : rows)
      ids_.add(trimmed(cells({{"Operation", std::to_string(r.op)}, {"Flag", text(r.flag)}, {"List", std::to_string(r.list)},
                              {"Items", text(r.items)}, {"ID", text(r.id)}, {"Description", text(r.description)}})));
  }

  // Everything, after the last operation; `inner` as in generate().
  void write(std::ostream& os, const std::string& service, const std::string& inner) {
    std::sort(paths_.begin(), paths_.end());
    for (const auto& [group, use, op] : paths_)
      names_.add(cells({{"GroupName", text(group)}, {"Use", text(use)}, {"Operation", std::to_string(op)}}));
    // With its length: the text may hold NUL bytes.
    os << "constexpr std::string_view kText(" << ferno::cppStringLiteral(pool_) << ", " << pool_.size() << ");\n\n";
    for (const Table* t : all()) t->define(os);
    os << "\nconstexpr ModuleTables kTables{\n"
       << "    .Service = " << ferno::cppStringLiteral(service) << ",\n"
       << "    .Text = kText,\n";
    for (const Table* t : all()) os << "    ." << t->member << " = " << t->span() << ",\n";
    os << "};\n\n}  // namespace\n\n"
       << "const ModuleTables& VornTables() { return kTables; }\n\n"
       << "}  // namespace ferno::generated" << (inner.empty() ? "" : "::" + inner) << "\n";
  }

 private:
  // A member of a row and its initialiser, or what works it out when its turn comes.
  struct Cell {
    const char* name;
    std::variant<std::string, std::function<std::string()>> value;
  };

  // ".Name = value, " for each cell that has a value ("" and "{}" leave the member out). The generated
  // bytes depend on the order in which texts enter the pool and rows the tables; the generator has
  // always worked out the cells of one call from the last to the first, so it still does.
  static std::string cells(std::initializer_list<Cell> row) {
    std::vector<std::string> values(row.size());
    for (size_t i = row.size(); i-- > 0;) {
      const auto& value = std::data(row)[i].value;
      values[i] = value.index() == 0 ? std::get<0>(value) : std::get<1>(value)();
    }
    std::string out;
    for (size_t i = 0; i < row.size(); ++i)
      if (!values[i].empty() && values[i] != "{}")
        out += std::string(".") + std::data(row)[i].name + " = " + values[i] + ", ";
    return out;
  }
  static std::string trimmed(std::string row) {
    if (row.size() >= 2) row.resize(row.size() - 2);
    return row;
  }
  static std::string marks(const Op& o) {
    Strings set;
    const std::pair<bool, const char*> bits[] = {
        {o.hidden, "Hidden"}, {o.deprecated, "Deprecated"}, {o.hasBody, "Body"}, {o.bodyRequired, "BodyRequired"},
        {o.hasPagination, "Pagination"}, {o.hasStreaming, "Streaming"}, {o.hasSecurity, "Security"},
        {o.securityPublic, "Public"}};
    for (const auto& [on, name] : bits)
      if (on) set.push_back(std::string("mark::") + name);
    return ferno::joinStrings(set, " | ");
  }

  // The text's {offset, size} in the pool, "{}" when empty.
  std::string ref(const std::string& value) {
    if (value.empty()) return "{}";
    auto [at, added] = offsets_.emplace(value, pool_.size());
    if (added) pool_ += value;
    return "{" + std::to_string(at->second) + ", " + std::to_string(value.size()) + "}";
  }
  std::function<std::string()> text(const std::string& value) { return [this, &value] { return ref(value); }; }
  std::function<std::string()> texts(const Strings& values) { return [this, &values] { return list(values); }; }

  // The rows made by `row` of each of `items`, added to `t`; their range.
  template <class Items, class Row>
  static std::string range(Table& t, const Items& items, Row row) {
    const size_t first = t.count;
    for (const auto& item : items) t.add(row(item));
    return t.count == first ? "{}" : "{" + std::to_string(first) + ", " + std::to_string(t.count - first) + "}";
  }

  // A list's texts as rows of the list table: "{offset, size}" as a row's initialiser is its braces' content.
  std::string list(const Strings& values) {
    return range(lists_, values, [&](const std::string& v) {
      const std::string braced = ref(v);
      return braced.substr(1, braced.size() - 2);
    });
  }

  std::string params(const Op& o) {
    return range(params_, o.params, [&](const Param& p) {
      return trimmed(cells({{"Name", text(p.name)}, {"Flag", text(p.flag)}, {"In", text(p.in)}, {"ValueType", text(p.type)},
                            {"Help", text(p.help)}, {"Default", text(p.def)}, {"Format", text(p.format)},
                            {"Enum", texts(p.enumValues)}, {"Required", p.required ? "true" : ""},
                            {"Deprecated", p.deprecated ? "true" : ""}}));
    });
  }

  std::string shortcuts(const Op& o) {
    return range(shortcuts_, o.shortcuts, [&](const Shortcut& sc) {
      const std::string presets = range(presets_, sc.params, [&](const auto& kv) {
        return trimmed(cells({{"Key", text(kv.first)}, {"Value", text(kv.second)}}));
      });
      return trimmed(cells({{"Use", text(sc.use)}, {"Presets", presets}}));
    });
  }

  std::string examples(const Op& o) {
    return range(examples_, o.examples, [&](const Example& e) {
      return trimmed(cells({{"Summary", text(e.summary)}, {"Command", text(e.command)}, {"BodyShape", text(e.bodyShape)},
                            {"IDPath", text(e.idPath)}, {"ListPath", text(e.listPath)},
                            {"HasOutputHints", e.hasOutputHints ? "true" : ""}, {"FollowUps", texts(e.followUps)}}));
    });
  }

  std::string knownErrors(const Op& o) {
    return range(knownErrors_, o.knownErrors, [&](const auto& e) {
      return trimmed(cells({{"Status", std::to_string(e.first)}, {"Cause", text(e.second)}}));
    });
  }

  std::vector<const Table*> all() const {
    return {&operations_, &lists_,    &params_,      &nodes_, &properties_, &shortcuts_,
            &presets_,    &examples_, &knownErrors_, &names_, &ids_};
  }
  std::string pool_;  // every distinct text of the tables, each once
  std::map<std::string, size_t> offsets_;
  Table operations_{"OperationRow", "kOperations", "Operations"};
  Table lists_{"TextRef", "kLists", "Lists"};
  Table params_{"ParamRow", "kParams", "Params"};
  Table nodes_{"SchemaNodeRow", "kSchemaNodes", "SchemaNodes"};
  Table properties_{"SchemaPropertyRow", "kSchemaProperties", "SchemaProperties"};
  Table shortcuts_{"ShortcutRow", "kShortcuts", "Shortcuts"};
  Table presets_{"PresetRow", "kPresets", "Presets"};
  Table examples_{"ExampleRow", "kExamples", "Examples"};
  Table knownErrors_{"KnownErrorRow", "kKnownErrors", "KnownErrors"};
  Table names_{"NameRow", "kNames", "Names"};
  Table ids_{"IdCompletionRow", "kIdCompletions", "IdCompletions"};
  std::vector<std::tuple<std::string, std::string, size_t>> paths_;  // group command name, use, operation
};

// `inner`, when not empty, is a namespace inside ferno::generated for the module's functions.
void generate(const Module& mod, const Schemas& schemas, const std::vector<Op>& ops,
              const std::vector<IdCompletion>& ids, const std::string& inner, std::ostream& os) {
  os << "// Generated from the operation data file by module_gen; do not edit.\n"
        "#include \"generated/module_tables.h\"\n\n"
        "namespace ferno::generated" << (inner.empty() ? "" : "::" + inner) << " {\n\n"
        "const ModuleTables& VornTables();\n\n"
        "namespace {\n\n";
  Emitter e;
  e.schemas(schemas);
  for (const Op& o : ops) e.op(o);
  e.idCompletions(ids);
  e.write(os, mod.name, inner);
}

// The reference's line about the operation's answer.
std::string outputFacts(const Op& o) {
  Strings facts;
  if (!o.listPath.empty()) facts.push_back("list path `" + o.listPath + "`");
  if (!o.columns.empty()) facts.push_back("default columns " + ferno::joinStrings(o.columns, ", "));
  if (!o.responseMediaType.empty()) facts.push_back("response `" + o.responseMediaType + "`");
  if (o.hasPagination) facts.push_back("pagination " + o.paginationStrategy);
  return facts.empty() ? "none" : ferno::joinStrings(facts, "; ");
}

// The skill's command index of the module: one entry per command, grouped by the API's groups.
void reference(const Module& mod, const std::vector<Op>& ops, std::ostream& os) {
  os << "# " << mod.name << "\n\n"
     << "Command index of the `" << mod.command << "` commands generated for the " << mod.name << ". Before running\n"
     << "a command, read its exact contract with `" << mod.command << " commands show <path...> --json`.\n\n"
     << "## Source\n\n"
     << "- Backend: `" << mod.backend << "`\n"
     << "- Repository: " << mod.repository << "\n"
     << "- Tag: `" << mod.tag << "`\n"
     << "- Commit: `" << mod.commit << "`\n"
     << "- API definition file: `" << mod.file << "`\n";
  for (size_t i = 0; i < ops.size(); ++i) {
    const Op& o = ops[i];
    if (i == 0 || o.group != ops[i - 1].group) os << "\n## " << o.group << "\n";
    os << "\n### `" << mod.command << " " << groupWord(o.group) << " " << o.use << "`\n\n"
       << "- Summary: " << o.shortHelp << "\n"
       << "- HTTP: `" << o.method << " " << o.path << "`\n"
       << "- Auth: required\n"
       << "- Body: " << (!o.hasBody ? "none" : o.bodyRequired ? "required" : "optional")
       << (o.hasBody && !o.mediaType.empty() ? " (`" + o.mediaType + "`)" : "") << "\n"
       << "- Flags:" << (o.params.empty() ? " none" : "") << "\n";
    for (const Param& p : o.params)
      os << "  - `--" << p.flag << "` (" << p.in << (p.required ? ", required" : "")
         << (p.def.empty() ? "" : ", default " + p.def) << "): " << p.help << "\n";
    os << "- Output: " << outputFacts(o) << "\n";
  }
}

bool writeFile(const std::string& path, const std::string& content) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << content;
  if (!file) std::cerr << "module_gen: cannot write " << path << "\n";
  return static_cast<bool>(file);
}

// The parsed JSON file at `path`; false (with the reason on standard error) when it cannot be read.
bool readJSON(const std::string& path, rapidjson::Document& doc) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "module_gen: cannot read " << path << "\n";
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  doc.Parse(text.c_str(), text.size());
  if (doc.HasParseError())
    std::cerr << "module_gen: " << path << ": offset " << doc.GetErrorOffset() << ": "
              << rapidjson::GetParseError_En(doc.GetParseError()) << "\n";
  return !doc.HasParseError();
}

// Runs `read`; false (with the error, naming the file at `path`, on standard error) when the data is bad.
template <class Read>
bool checked(const std::string& path, Read read) {
  try {
    read();
    return true;
  } catch (const DataError& e) {
    std::cerr << "module_gen: " << path << ": " << e.what() << "\n";
    return false;
  }
}

// The file named by "--ids <file>" anywhere in `args`, taken out of them; "" when there is none.
std::string takeIds(std::vector<std::string>& args) {
  for (auto it = args.begin(); it != args.end() && it + 1 != args.end(); ++it)
    if (*it == "--ids") {
      std::string path = it[1];
      args.erase(it, it + 2);
      return path;
    }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const std::string idsPath = takeIds(args);
  if (args.size() != 3 && args.size() != 4) {
    std::cerr << "usage: module_gen <data.json> <output.cpp> <reference.md> [--ids <ids.json>] [namespace]\n";
    return 2;
  }
  rapidjson::Document doc, idsDoc;
  if (!readJSON(args[0], doc) || (!idsPath.empty() && !readJSON(idsPath, idsDoc))) return 1;
  Module mod;
  Schemas schemas;
  std::vector<Op> ops;
  std::vector<IdCompletion> ids;
  if (!checked(args[0], [&] { mod = readModule(doc), ops = readOps(doc, schemas); }) ||
      (!idsPath.empty() && !checked(idsPath, [&] { ids = readIdCompletions(idsDoc, ops); })))
    return 1;
  std::ostringstream tables, page;
  generate(mod, schemas, ops, ids, args.size() == 4 ? args[3] : "", tables);
  reference(mod, ops, page);
  return writeFile(args[1], tables.str()) && writeFile(args[2], page.str()) ? 0 : 1;
}

