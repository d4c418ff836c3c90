// Build-time generator: turns the reviewed operation data file into the module's constant tables
// (generated/module_tables.h: offsets into one text pool, no pointers), and into the module's command
// reference page of the agent skill. It checks the data against the rules the builder and the
// invocation rely on, so a bad edit of the data file fails the build instead of a command.
//
// Usage: module_gen <data.json> <output.cpp> <reference.md> [--ids <ids.json>] [namespace]
// The optional namespace (inside ferno::generated) holds the module's functions instead, so that a
// test can build a second module beside the real one. The ids file says which parameters name a
// resource that a list operation returns, for completing their values (see readIdCompletions).
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <iostream>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "support/ascii.h"
#include "support/cpp_literal.h"
#include "support/json_path.h"
#include "support/number_parse.h"
#include "support/text.h"

namespace {

using rapidjson::Value;
using Strings = std::vector<std::string>;

struct DataError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void bad(const std::string& where, const std::string& what) { throw DataError(where + ": " + what); }

// ---- reading helpers -------------------------------------------------------------------------

// The member `key` of an object, nullptr when it is absent or null.
const Value* member(const Value& obj, const char* key) {
  auto it = obj.FindMember(key);
  return it == obj.MemberEnd() || it->value.IsNull() ? nullptr : &it->value;
}

// An object of the data, read member by member; `where` names it in the errors about its members.
struct Obj {
  const Value& v;
  std::string where;

  const Value* get(const char* key) const { return member(v, key); }
  const Value& need(const char* key) const {
    if (const Value* m = get(key)) return *m;
    bad(where, std::string("missing \"") + key + "\"");
  }
  std::string str(const char* key, bool required = false) const {
    const Value* m = required ? &need(key) : get(key);
    if (m && !m->IsString()) bad(where, std::string("\"") + key + "\" must be a string");
    return m ? std::string(m->GetString(), m->GetStringLength()) : "";
  }
  bool flag(const char* key) const {
    const Value* m = get(key);
    if (m && !m->IsBool()) bad(where, std::string("\"") + key + "\" must be true or false");
    return m && m->GetBool();
  }
  // The elements of the list `key`, none when it is absent.
  std::span<const Value> list(const char* key) const {
    const Value* m = get(key);
    if (m && !m->IsArray()) bad(where, std::string("\"") + key + "\" must be a list");
    return m ? std::span<const Value>(m->Begin(), m->Size()) : std::span<const Value>();
  }
  Strings strs(const char* key) const {
    Strings out;
    for (const Value& e : list(key)) {
      if (!e.IsString()) bad(where, std::string("\"") + key + "\" must hold strings");
      out.emplace_back(e.GetString(), e.GetStringLength());
    }
    return out;
  }
};

// `v` as an object of none but the `allowed` keys. The errors about its keys name `where` followed by
// `what`, when given; those about its members name `where` alone.
Obj object(const Value& v, const std::string& where, std::initializer_list<const char*> allowed,
           const std::string& what = "") {
  const std::string at = what.empty() ? where : where + " " + what;
  if (!v.IsObject()) bad(at, "must be an object");
  for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) {
    std::string key = it->name.GetString();
    if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; }))
      bad(at, "unknown key \"" + key + "\"");
  }
  return {v, where};
}

template <class T, class Pred>
const T* findIf(const std::vector<T>& items, Pred pred) {
  auto it = std::find_if(items.begin(), items.end(), pred);
  return it == items.end() ? nullptr : &*it;
}

// ---- naming rules ----------------------------------------------------------------------------

// Flag names: "-" wherever a lower-case letter or digit is followed by an upper-case letter. Command
// names (`runs`) also take a "-" before the last upper-case letter of a run of upper-case letters
// that is followed by a lower-case one ("listMCPs" gives "list-mc-ps").
std::string kebab(const std::string& s, bool runs) {
  auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
  auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (i > 0 && upper(s[i]) &&
        (lower(s[i - 1]) || ferno::isAsciiDigit(s[i - 1]) ||
         (runs && upper(s[i - 1]) && i + 1 < s.size() && lower(s[i + 1]))))
      out += '-';
    out += ferno::asciiLower(s[i]);
  }
  return out;
}

// ---- the data model as read --------------------------------------------------------------------

struct Param {
  std::string name, flag, in, type, help, def, format;
  bool required = false, deprecated = false;
  Strings enumValues;
};

struct Pagination {
  std::string strategy, tokenParam, tokenField, limitParam;
};

struct Example {
  std::string summary, command, bodyShape{}, idPath{}, listPath{};
  bool hasOutputHints = false;
  Strings followUps{};
};

struct Shortcut {
  std::string use;
  std::vector<std::pair<std::string, std::string>> params{};
};

struct Op {
  std::string group, use, shortHelp, longHelp, example, operationID, method, path, defaultHostname;
  Strings aliases, notes, prerequisites;
  bool hidden = false, deprecated = false;
  std::vector<Param> params;
  bool hasBody = false, bodyRequired = false;
  std::string mediaType, bodyTemplate, mergePath;
  int schema = -1;  // index into the schema node table, -1 when absent
  std::string listPath, responseMediaType;
  Strings columns;
  // The answer's shape, where the data gives it; checked by the ids file, not emitted.
  const Value* responseSchema = nullptr;
  bool hasPagination = false;
  Pagination pagination;
  std::string streaming;
  bool hasStreaming = false;
  bool hasSecurity = false, securityPublic = false;
  Strings scopes;
  std::vector<std::pair<int, std::string>> knownErrors;
  std::vector<Example> examples;
  std::vector<Shortcut> shortcuts;
};

// Schema nodes, deduplicated by content: equal subtrees become one row.
struct Node {
  std::string ref, type;
  std::vector<std::pair<std::string, int>> properties{};  // sorted by name
  Strings required{};
  int items = -1;
  auto operator<=>(const Node&) const = default;
};

struct Schemas {
  std::vector<Node> nodes;  // children before their parents
  std::map<Node, int> index;

  int add(const Value& v, const std::string& where) {
    const Obj o = object(v, where, {"ref", "type", "properties", "required", "items"});
    Node n{.ref = o.str("ref"), .type = o.str("type")};
    static const std::set<std::string> types = {"", "object", "array", "string", "integer", "number", "boolean"};
    if (!types.count(n.type)) bad(where, "unknown schema type \"" + n.type + "\"");
    if (const Value* props = o.get("properties")) {
      if (!props->IsObject()) bad(where, "\"properties\" must be an object");
      for (auto it = props->MemberBegin(); it != props->MemberEnd(); ++it) {
        std::string name(it->name.GetString(), it->name.GetStringLength());
        n.properties.emplace_back(name, add(it->value, where + "." + name));
      }
      std::sort(n.properties.begin(), n.properties.end());
      for (size_t i = 1; i < n.properties.size(); ++i)
        if (n.properties[i].first == n.properties[i - 1].first)
          bad(where, "duplicate member \"" + n.properties[i].first + "\"");
    }
    n.required = o.strs("required");
    if (const Value* items = o.get("items")) n.items = add(*items, where + "[]");
    if (n.type == "array" && n.items < 0) bad(where, "an array node needs \"items\"");
    auto [at, added] = index.emplace(n, static_cast<int>(nodes.size()));
    if (added) nodes.push_back(std::move(n));
    return at->second;
  }
};

// Read by the program's own parser, so a default the builder would not read (" 5") fails here.
void checkDefault(const Param& p, const std::string& where) {
  if (p.def.empty()) return;
  if (p.type.starts_with("[]")) bad(where, "list parameters take no default");
  if (p.type == "int64" && !ferno::parseInt64(p.def)) bad(where, "default is not a decimal integer");
  if (p.type == "float64" && !ferno::parseFloat64(p.def)) bad(where, "default is not a decimal number");
  if (p.type == "bool" && p.def != "true" && p.def != "false") bad(where, "default must be true or false");
}

Param readParam(const Value& v, const std::string& where) {
  const Obj o =
      object(v, where, {"name", "flag", "in", "type", "required", "default", "enum", "help", "format", "deprecated"});
  Param p{o.str("name", true),    o.str("flag", true), o.str("in", true), o.str("type", true),
          o.str("help", true),    o.str("default"),    o.str("format"),   o.flag("required"),
          o.flag("deprecated"), o.strs("enum")};
  static const std::set<std::string> locations = {"path", "query", "header", "formData", "variable"};
  if (!locations.count(p.in)) bad(where, "unknown location \"" + p.in + "\"");
  static const std::set<std::string> types = {"string", "bool", "int64", "float64", "[]string", "[]bool", "[]int64", "[]float64"};
  if (!types.count(p.type)) bad(where, "unknown value type \"" + p.type + "\"");
  if (p.flag != kebab(p.name, false)) bad(where, "flag \"" + p.flag + "\" does not follow from name \"" + p.name + "\"");
  checkDefault(p, where);
  // The help text ends with the parameter's facts, so that they can never disagree.
  const std::string facts = " (" + p.in + (p.required ? ", required" : "") +
                            (p.enumValues.empty() ? "" : ", one of: " + ferno::joinStrings(p.enumValues, ", ")) + ")";
  if (!p.help.ends_with(facts) || p.help.size() == facts.size())
    bad(where, "help must be a text followed by \"" + facts + "\"");
  return p;
}

// The operation's parameters, and the rules between them: distinct names and flags, a placeholder
// for every path parameter, no flag that a secret input flag of another would take.
void readParams(const Obj& o, Op& op) {
  for (const Value& p : o.list("params"))
    op.params.push_back(readParam(p, o.where + " param " + std::to_string(op.params.size())));
  std::set<std::string> names, flags;
  for (const auto& p : op.params) {
    if (!names.insert(p.name).second) bad(o.where, "two parameters named \"" + p.name + "\"");
    if (!flags.insert(p.flag).second) bad(o.where, "two parameters with flag \"" + p.flag + "\"");
    if (p.in == "path" && op.path.find("{" + p.name + "}") == std::string::npos)
      bad(o.where, "path template has no {" + p.name + "}");
  }
  for (const auto& p : op.params)
    for (const char* suffix : {"-env", "-file", "-stdin"})
      if (flags.count(p.flag + suffix)) bad(o.where, "flag \"" + p.flag + suffix + "\" collides with a secret input flag");
}

void readBody(const Obj& o, Schemas& schemas, Op& op) {
  const Value* v = o.get("body");
  if (!v) return;
  const Obj body = object(*v, o.where, {"required", "media_type", "schema", "template", "merge_path"}, "body");
  op.hasBody = true;
  op.bodyRequired = body.flag("required");
  op.mediaType = body.str("media_type");
  op.bodyTemplate = body.str("template");
  op.mergePath = body.str("merge_path");
  if (const Value* schema = body.get("schema")) op.schema = schemas.add(*schema, o.where + " schema");
}

void readOutput(const Obj& o, Op& op) {
  const Obj out = object(o.need("output"), o.where,
                         {"list_path", "default_columns", "response_media_type", "pagination", "streaming", "response_schema"},
                         "output");
  op.listPath = out.str("list_path");
  // The same rules as a body schema; the nodes themselves are not emitted.
  if ((op.responseSchema = out.get("response_schema"))) Schemas().add(*op.responseSchema, o.where + " response schema");
  op.columns = out.strs("default_columns");
  op.responseMediaType = out.str("response_media_type");
  if (const Value* v = out.get("pagination")) {
    const Obj pg = object(*v, o.where, {"strategy", "token_param", "token_field", "limit_param"}, "pagination");
    op.hasPagination = true;
    op.pagination = {pg.str("strategy", true), pg.str("token_param"), pg.str("token_field"), pg.str("limit_param")};
  }
  if (const Value* v = out.get("streaming")) {
    op.hasStreaming = true;
    op.streaming = object(*v, o.where, {"strategy"}, "streaming").str("strategy", true);
  }
}

void readSecurity(const Obj& o, Op& op) {
  if (const Value* v = o.get("security")) {
    const Obj sec = object(*v, o.where, {"public", "scopes"}, "security");
    op.hasSecurity = true;
    op.securityPublic = sec.flag("public");
    op.scopes = sec.strs("scopes");
  }
  for (const Value& v : o.list("known_errors")) {
    const Obj e = object(v, o.where, {"status", "cause"}, "known error");
    const Value* status = e.get("status");
    if (!status || !status->IsInt()) bad(o.where, "a known error needs an integer \"status\"");
    op.knownErrors.emplace_back(status->GetInt(), e.str("cause"));
  }
}

std::string compactJSON(const Value& v) {
  rapidjson::StringBuffer buf;
  rapidjson::Writer<rapidjson::StringBuffer> w(buf);
  v.Accept(w);
  return std::string(buf.GetString(), buf.GetSize());
}

void readExamples(const Obj& o, Op& op) {
  for (const Value& v : o.list("examples")) {
    const Obj e = object(v, o.where, {"summary", "command", "body_shape", "output_hints", "follow_up_commands"}, "example");
    Example ex{.summary = e.str("summary"), .command = e.str("command")};
    if (const Value* shape = e.get("body_shape")) ex.bodyShape = compactJSON(*shape);
    if (const Value* hints = e.get("output_hints")) {
      const Obj h = object(*hints, o.where, {"id_path", "list_path"}, "example output hints");
      ex.hasOutputHints = true;
      ex.idPath = h.str("id_path");
      ex.listPath = h.str("list_path");
    }
    ex.followUps = e.strs("follow_up_commands");
    op.examples.push_back(std::move(ex));
  }
}

void readShortcuts(const Obj& o, Op& op) {
  for (const Value& v : o.list("shortcuts")) {
    const Obj s = object(v, o.where, {"use", "params"}, "shortcut");
    Shortcut sc{.use = s.str("use", true)};
    if (const Value* ps = s.get("params")) {
      if (!ps->IsObject()) bad(o.where, "shortcut \"params\" must be an object");
      for (auto it = ps->MemberBegin(); it != ps->MemberEnd(); ++it) {
        if (!it->value.IsString()) bad(o.where, "shortcut params must be strings");
        sc.params.emplace_back(it->name.GetString(), it->value.GetString());
      }
      std::sort(sc.params.begin(), sc.params.end());
    }
    op.shortcuts.push_back(std::move(sc));
  }
}

Op readOp(const Value& v, const std::string& where, Schemas& schemas) {
  Obj o = object(v, where, {"group", "use", "short", "long", "example", "examples", "aliases", "shortcuts", "operation_id",
                            "hidden", "deprecated", "method", "path", "default_hostname", "params", "body", "output",
                            "security", "notes", "prerequisites", "known_errors"});
  Op op;
  op.use = o.str("use", true);
  o.where += " (" + op.use + ")";
  op.group = o.str("group", true);
  op.shortHelp = o.str("short", true);
  op.longHelp = o.str("long");
  op.example = o.str("example");
  op.aliases = o.strs("aliases");
  op.operationID = o.str("operation_id", true);
  op.hidden = o.flag("hidden");
  op.deprecated = o.flag("deprecated");
  op.method = o.str("method", true);
  op.path = o.str("path", true);
  op.defaultHostname = o.str("default_hostname");
  op.notes = o.strs("notes");
  op.prerequisites = o.strs("prerequisites");

  if (op.use != kebab(op.operationID, true))
    bad(o.where, "use does not follow from operation id \"" + op.operationID + "\"");
  static const std::set<std::string> methods = {"GET", "POST", "PUT", "PATCH", "DELETE"};
  if (!methods.count(op.method)) bad(o.where, "method \"" + op.method + "\" is not an upper-case HTTP method");
  if (op.group.empty() || op.shortHelp.empty()) bad(o.where, "group and short help must not be empty");

  readParams(o, op);
  readBody(o, schemas, op);
  readOutput(o, op);
  readSecurity(o, op);
  readExamples(o, op);
  readShortcuts(o, op);
  return op;
}

// The module block: display name, command name and where the API description came from.
struct Module {
  std::string name, command;
  std::string backend, repository, tag, commit, file;
};

Module readModule(const Value& doc) {
  if (!doc.IsObject()) bad("data", "must be an object with \"module\" and \"operations\"");
  const Obj m = object(Obj{doc, "data"}.need("module"), "module", {"name", "command", "source"});
  const std::string name = m.str("name", true), command = m.str("command", true);
  const Obj src = object(m.need("source"), "module source", {"backend", "repository", "tag", "commit", "file"});
  return {name,          command, src.str("backend", true), src.str("repository", true), src.str("tag", true),
          src.str("commit", true), src.str("file", true)};
}

std::vector<Op> readOps(const Value& doc, Schemas& schemas) {
  const Value* list = object(doc, "data", {"module", "operations"}).get("operations");
  if (!list || !list->IsArray()) bad("data", "\"operations\" must be a list of operations");
  std::vector<Op> ops;
  for (const auto& v : list->GetArray()) ops.push_back(readOp(v, "operation " + std::to_string(ops.size()), schemas));

  // Groups in ascending byte order, operations within a group in ascending order of use.
  for (size_t i = 1; i < ops.size(); ++i) {
    const Op& a = ops[i - 1];
    const Op& b = ops[i];
    if (std::tie(a.group, a.use) >= std::tie(b.group, b.use))
      bad("operation " + std::to_string(i) + " (" + b.use + ")", "out of order after \"" + a.group + "\" / \"" + a.use + "\"");
  }
  return ops;
}

// ---- id completion ---------------------------------------------------------------------------

// One parameter of one operation whose values are the ids a list operation returns.
struct IdCompletion {
  size_t op = 0;  // the operation whose flag is completed
  std::string flag;
  size_t list = 0;  // the list operation
  std::string items, id, description;
};

// The schema node at a dotted path of member names below `node`; nullptr when a member is missing.
const Value* schemaAt(const Value* node, const std::string& path) {
  if (path.empty()) return node;
  for (const ferno::pathSegment& seg : ferno::parsePath(path)) {
    const Value* props = node ? member(*node, "properties") : nullptr;
    if (!props || seg.idx >= 0) return nullptr;
    auto it = props->FindMember(Value(rapidjson::StringRef(seg.key.data(), seg.key.size())));
    node = it == props->MemberEnd() ? nullptr : &it->value;
  }
  return node;
}

std::string schemaType(const Value* node) { return node ? Obj{*node, "schema"}.str("type") : ""; }

// Checks that operation `listID` is a GET whose answer has a list at `row.items` whose items hold
// the id and the description, and that it needs no parameter but the path ones.
void checkList(const std::string& where, const std::string& listID, const Op& list, const IdCompletion& row) {
  const std::string notList = "operation \"" + listID + "\" is not a list operation: ";
  if (list.method != "GET") bad(where, notList + "its method is " + list.method);
  if (!list.responseSchema) bad(where, notList + "it has no response schema");
  const Value* items = schemaAt(list.responseSchema, row.items);
  if (schemaType(items) != "array") bad(where, notList + "its answer has no list at \"" + row.items + "\"");
  const Value* item = member(*items, "items");
  const std::string listName = "the items of \"" + listID + "\"";
  const Value* id = schemaAt(item, row.id);
  if (!id) bad(where, listName + " have no field \"" + row.id + "\"");
  if (schemaType(id) != "string" && schemaType(id) != "integer")
    bad(where, listName + (row.id.empty() ? " are" : " have a field \"" + row.id + "\" that is") + " not a string or integer");
  if (!row.description.empty() && schemaType(schemaAt(item, row.description)) != "string")
    bad(where, listName + " have no text field \"" + row.description + "\"");
  for (const Param& p : list.params)
    if (p.in != "path" && p.required && p.def.empty())
      bad(where, "list operation \"" + listID + "\" needs the " + p.in + " parameter \"" + p.name + "\"");
}

// The ids file: {"ids": [{"param", "operations", "list", "items", "id", "description"}...]}. Each
// entry says that parameter `param` of each of `operations` (operation ids) names an item of the
// list at `items` in the answer of operation `list`, its value being the item's member `id` (the
// item itself when empty) and its description the member `description`. Every name is checked
// against the module: the parameters, the operations, the list in the list operation's response
// schema and the members of its items. The list operation's path parameters are taken from the
// completed operation's flags of the same names, so those must have them.
struct IdReader {
  const std::vector<Op>& ops;
  std::vector<IdCompletion> out{};
  std::set<std::pair<std::string, std::string>> claimed{};  // operation id, parameter

  const Op* byID(const std::string& id) const {
    return findIf(ops, [&](const Op& o) { return o.operationID == id; });
  }

  void entry(const Value& v, const std::string& at) {
    Obj e = object(v, at, {"param", "operations", "list", "items", "id", "description"});
    const std::string param = e.str("param", true);
    e.where += " (" + param + ")";
    const Strings operations = e.strs("operations");
    const std::string listID = e.str("list", true);
    IdCompletion row{0, "", 0, e.str("items"), e.str("id"), e.str("description")};
    if (param.empty() || operations.empty()) bad(e.where, "needs a \"param\" and at least one of \"operations\"");
    for (const std::string* path : {&row.items, &row.id, &row.description})
      if (path->find('[') != std::string::npos) bad(e.where, "paths name members only: \"" + *path + "\"");
    const Op* list = byID(listID);
    if (!list) bad(e.where, "unknown list operation \"" + listID + "\"");
    checkList(e.where, listID, *list, row);
    row.list = static_cast<size_t>(list - ops.data());
    for (const std::string& opID : operations) complete(e.where, param, opID, *list, row);
  }

  // The row for parameter `param` of operation `opID`, completed from `list`.
  void complete(const std::string& where, const std::string& param, const std::string& opID, const Op& list,
                IdCompletion row) {
    const Op* op = byID(opID);
    if (!op) bad(where, "unknown operation \"" + opID + "\"");
    auto named = [&](const std::string& name) { return findIf(op->params, [&](const Param& p) { return p.name == name; }); };
    const Param* completed = named(param);
    if (!completed) bad(where, "unknown parameter \"" + param + "\" of operation \"" + opID + "\"");
    if (completed->in != "path" && completed->type != "string")
      bad(where, "parameter \"" + param + "\" of operation \"" + opID + "\" is not text");
    if (!claimed.emplace(opID, param).second) bad(where, "parameter \"" + param + "\" of \"" + opID + "\" is completed twice");
    for (const Param& p : list.params) {
      const Param* given = named(p.name);
      if (p.in == "path" && (!given || given->in != "path"))
        bad(where, "list operation \"" + list.operationID + "\" needs the path parameter \"" + p.name +
                       "\", which operation \"" + opID + "\" lacks");
    }
    row.op = static_cast<size_t>(op - ops.data());
    row.flag = completed->flag;
    out.push_back(std::move(row));
  }
};

// The completions, sorted by operation and flag.
std::vector<IdCompletion> readIdCompletions(const Value& doc, const std::vector<Op>& ops) {
  const Obj file = object(doc, "ids", {"ids"});
  if (!file.get("ids")) bad("ids", "\"ids\" must be a list");
  IdReader reader{.ops = ops};
  size_t n = 0;
  for (const Value& e : file.list("ids")) reader.entry(e, "ids entry " + std::to_string(n++));
  std::sort(reader.out.begin(), reader.out.end(),
            [](const IdCompletion& a, const IdCompletion& b) { return std::tie(a.op, a.flag) < std::tie(b.op, b.flag); });
  return std::move(reader.out);
}

// ---- writing ---------------------------------------------------------------------------------

// The group command's name: the first word of the lower-cased group name, as the builder names it.
std::string groupWord(const std::string& group) {
  return ferno::asciiLower(group.substr(0, group.find_first_of(" \t")));
}

// One table of generated/module_tables.h being written: its rows as C++ initialisers.
struct Table {
  // The rows' type, the array's name and the member of ModuleTables that holds it.
  Table(const char* type, const char* name, const char* member) : type(type), name(name), member(member) {}
  const char* type;
  const char* name;
  const char* member;
  std::ostringstream rows;
  size_t count = 0;

  void add(const std::string& row) {
    rows << "    {" << row << "},\n";
    ++count;
  }
  // The range of rows added since `first`, as an initialiser.
  std::string since(size_t first) const {
    return count == first ? "{}" : "{" + std::to_string(first) + ", " + std::to_string(count - first) + "}";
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
    row += cells({{"PaginationStrategy", text(o.pagination.strategy)}, {"PaginationTokenParam", text(o.pagination.tokenParam)},
                  {"PaginationTokenField", text(o.pagination.tokenField)},
                  {"PaginationLimitParam", text(o.pagination.limitParam)}});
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

  // ".Name = value, " for each cell that has a value ("" and "{}" leave the member out). The order in
  // which texts enter the pool and rows the tables fixes the generated bytes; it is kept as it has
  // always been: the cells of one call are worked out from the last to the first.
  static std::string cells(std::initializer_list<Cell> row) {
    std::vector<std::string> values(row.size());
    for (size_t i = row.size(); i-- > 0;) {
      const auto& value = std::data(row)[i].value;
      values[i] = value.index() == 0 ? std::get<0>(value) : std::get<1>(value)();
    }
    std::string out;
    for (size_t i = 0; i < row.size(); ++i)
      if (!values[i].empty() && values[i] != "{}") out += std::string(".") + std::data(row)[i].name + " = " + values[i] + ", ";
    return out;
  }
  static std::string trimmed(std::string row) {
    if (row.size() >= 2) row.resize(row.size() - 2);
    return row;
  }
  static std::string marks(const Op& o) {
    Strings set;
    const std::pair<bool, const char*> bits[] = {
        {o.hidden, "Hidden"},         {o.deprecated, "Deprecated"}, {o.hasBody, "Body"},         {o.bodyRequired, "BodyRequired"},
        {o.hasPagination, "Pagination"}, {o.hasStreaming, "Streaming"}, {o.hasSecurity, "Security"}, {o.securityPublic, "Public"}};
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
  std::function<std::string()> text(const std::string& value) {
    return [this, &value] { return ref(value); };
  }
  std::function<std::string()> texts(const Strings& values) {
    return [this, &values] { return list(values); };
  }

  // The rows made by `row` of each of `items`, added to `t`; their range.
  template <class Items, class Row>
  static std::string range(Table& t, const Items& items, Row row) {
    const size_t first = t.count;
    for (const auto& item : items) t.add(row(item));
    return t.since(first);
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
  if (o.hasPagination) facts.push_back("pagination " + o.pagination.strategy);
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

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string idsPath;
  for (auto it = args.begin(); it != args.end() && it + 1 != args.end(); ++it)
    if (*it == "--ids") {
      idsPath = it[1];
      args.erase(it, it + 2);
      break;
    }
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
