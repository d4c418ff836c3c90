// Build-time generator: turns the reviewed operation data file into the module's constant tables
// (generated/module_tables.h: offsets into one text pool, no pointers), and into the module's command
// reference page of the agent skill. It checks the data
// against the rules the builder and the invocation rely on, so a bad edit of the data file fails the
// build instead of a command.
//
// Usage: module_gen <data.json> <output.cpp> <reference.md> [--ids <ids.json>] [namespace]
// The optional namespace (inside ferno::generated) holds the module's functions instead, so that a
// test can build a second module beside the real one. The ids file says which parameters name a
// resource that a list operation returns, for completing their values (see readIdCompletions).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "support/ascii.h"
#include "support/cpp_literal.h"
#include "support/json_path.h"
#include "support/number_parse.h"

namespace {

using rapidjson::Value;

struct DataError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void bad(const std::string& where, const std::string& what) { throw DataError(where + ": " + what); }

// ---- reading helpers -------------------------------------------------------------------------

void checkKeys(const Value& obj, const std::string& where, std::initializer_list<const char*> allowed) {
  if (!obj.IsObject()) bad(where, "must be an object");
  for (auto it = obj.MemberBegin(); it != obj.MemberEnd(); ++it) {
    std::string key = it->name.GetString();
    if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; }))
      bad(where, "unknown key \"" + key + "\"");
  }
}

const Value* member(const Value& obj, const char* key) {
  auto it = obj.FindMember(key);
  if (it == obj.MemberEnd() || it->value.IsNull()) return nullptr;
  return &it->value;
}

std::string str(const Value& obj, const char* key, const std::string& where, bool required = false) {
  const Value* v = member(obj, key);
  if (!v) {
    if (required) bad(where, std::string("missing \"") + key + "\"");
    return "";
  }
  if (!v->IsString()) bad(where, std::string("\"") + key + "\" must be a string");
  return std::string(v->GetString(), v->GetStringLength());
}

bool boolean(const Value& obj, const char* key, const std::string& where) {
  const Value* v = member(obj, key);
  if (!v) return false;
  if (!v->IsBool()) bad(where, std::string("\"") + key + "\" must be true or false");
  return v->GetBool();
}

std::vector<std::string> strings(const Value& obj, const char* key, const std::string& where) {
  std::vector<std::string> out;
  const Value* v = member(obj, key);
  if (!v) return out;
  if (!v->IsArray()) bad(where, std::string("\"") + key + "\" must be a list");
  for (const auto& e : v->GetArray()) {
    if (!e.IsString()) bad(where, std::string("\"") + key + "\" must hold strings");
    out.emplace_back(e.GetString(), e.GetStringLength());
  }
  return out;
}

// ---- naming rules ----------------------------------------------------------------------------

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Flag names: "-" wherever a lower-case letter or digit is followed by an upper-case letter.
std::string flagFromName(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    if (i > 0 && isUpper(name[i]) && (isLower(name[i - 1]) || isDigit(name[i - 1]))) out += '-';
    out += ferno::asciiLower(name[i]);
  }
  return out;
}

// Command names: as for flags, plus a "-" before the last upper-case letter of a run of upper-case
// letters that is followed by a lower-case one ("listMCPs" gives "list-mc-ps").
std::string useFromOperationID(const std::string& id) {
  std::string out;
  for (size_t i = 0; i < id.size(); ++i) {
    char c = id[i];
    if (i > 0 && isUpper(c)) {
      bool afterLowerOrDigit = isLower(id[i - 1]) || isDigit(id[i - 1]);
      bool endsUpperRun = isUpper(id[i - 1]) && i + 1 < id.size() && isLower(id[i + 1]);
      if (afterLowerOrDigit || endsUpperRun) out += '-';
    }
    out += ferno::asciiLower(c);
  }
  return out;
}

// ---- the data model as read --------------------------------------------------------------------

struct Param {
  std::string name, flag, in, type, help, def, format;
  bool required = false, deprecated = false;
  std::vector<std::string> enumValues;
};

struct Pagination {
  std::string strategy, tokenParam, tokenField, limitParam;
};

struct Example {
  std::string summary, command, bodyShape, idPath, listPath;
  bool hasOutputHints = false;
  std::vector<std::string> followUps;
};

struct Shortcut {
  std::string use;
  std::vector<std::pair<std::string, std::string>> params;
};

struct Op {
  std::string group, use, shortHelp, longHelp, example, operationID, method, path, defaultHostname;
  std::vector<std::string> aliases, notes, prerequisites;
  bool hidden = false, deprecated = false;
  std::vector<Param> params;
  bool hasBody = false, bodyRequired = false;
  std::string mediaType, bodyTemplate, mergePath;
  int schema = -1;  // index into the schema node table, -1 when absent
  std::string listPath, responseMediaType;
  std::vector<std::string> columns;
  // The answer's shape, where the data gives it; checked by the ids file, not emitted.
  const Value* responseSchema = nullptr;
  bool hasPagination = false;
  Pagination pagination;
  std::string streaming;
  bool hasStreaming = false;
  bool hasSecurity = false, securityPublic = false;
  std::vector<std::string> scopes;
  std::vector<std::pair<int, std::string>> knownErrors;
  std::vector<Example> examples;
  std::vector<Shortcut> shortcuts;
};

// Schema nodes, deduplicated by content: equal subtrees become one static object.
struct Node {
  std::string ref, type;
  std::vector<std::pair<std::string, int>> properties;  // sorted by name
  std::vector<std::string> required;
  int items = -1;
};

struct Schemas {
  std::vector<Node> nodes;
  std::map<std::string, int> byKey;

  static std::string key(const Node& n) {
    std::string k = "R" + n.ref + "\x1fT" + n.type + "\x1fP";
    for (const auto& [name, idx] : n.properties) k += name + "=" + std::to_string(idx) + ",";
    k += "\x1fQ";
    for (const auto& r : n.required) k += r + ",";
    k += "\x1fI" + std::to_string(n.items);
    return k;
  }

  int add(const Value& v, const std::string& where) {
    checkKeys(v, where, {"ref", "type", "properties", "required", "items"});
    Node n;
    n.ref = str(v, "ref", where);
    n.type = str(v, "type", where);
    static const std::set<std::string> types = {"", "object", "array", "string", "integer", "number", "boolean"};
    if (!types.count(n.type)) bad(where, "unknown schema type \"" + n.type + "\"");
    if (const Value* props = member(v, "properties")) {
      if (!props->IsObject()) bad(where, "\"properties\" must be an object");
      for (auto it = props->MemberBegin(); it != props->MemberEnd(); ++it) {
        std::string name(it->name.GetString(), it->name.GetStringLength());
        n.properties.emplace_back(name, add(it->value, where + "." + name));
      }
      std::sort(n.properties.begin(), n.properties.end());
      for (size_t i = 1; i < n.properties.size(); ++i)
        if (n.properties[i].first == n.properties[i - 1].first) bad(where, "duplicate member \"" + n.properties[i].first + "\"");
    }
    n.required = strings(v, "required", where);
    if (const Value* items = member(v, "items")) n.items = add(*items, where + "[]");
    if (n.type == "array" && n.items < 0) bad(where, "an array node needs \"items\"");
    std::string k = key(n);
    auto found = byKey.find(k);
    if (found != byKey.end()) return found->second;
    nodes.push_back(std::move(n));
    int idx = static_cast<int>(nodes.size()) - 1;
    byKey.emplace(k, idx);
    return idx;
  }
};

Param readParam(const Value& v, const std::string& where) {
  checkKeys(v, where, {"name", "flag", "in", "type", "required", "default", "enum", "help", "format", "deprecated"});
  Param p;
  p.name = str(v, "name", where, true);
  p.flag = str(v, "flag", where, true);
  p.in = str(v, "in", where, true);
  p.type = str(v, "type", where, true);
  p.help = str(v, "help", where, true);
  p.def = str(v, "default", where);
  p.format = str(v, "format", where);
  p.required = boolean(v, "required", where);
  p.deprecated = boolean(v, "deprecated", where);
  p.enumValues = strings(v, "enum", where);

  static const std::set<std::string> locations = {"path", "query", "header", "formData", "variable"};
  if (!locations.count(p.in)) bad(where, "unknown location \"" + p.in + "\"");
  static const std::set<std::string> types = {"string", "bool", "int64", "float64", "[]string", "[]bool", "[]int64", "[]float64"};
  if (!types.count(p.type)) bad(where, "unknown value type \"" + p.type + "\"");
  if (p.flag != flagFromName(p.name)) bad(where, "flag \"" + p.flag + "\" does not follow from name \"" + p.name + "\"");
  if (!p.def.empty()) {
    if (p.type.starts_with("[]")) bad(where, "list parameters take no default");
    // Read by the program's own parser, so a default the builder would not read (" 5") fails here.
    if (p.type == "int64" && !ferno::parseInt64(p.def)) bad(where, "default is not a decimal integer");
    if (p.type == "float64" && !ferno::parseFloat64(p.def)) bad(where, "default is not a decimal number");
    if (p.type == "bool" && p.def != "true" && p.def != "false") bad(where, "default must be true or false");
  }
  // The help text ends with the parameter's facts, so that they can never disagree.
  std::string facts = " (" + p.in;
  if (p.required) facts += ", required";
  if (!p.enumValues.empty()) {
    facts += ", one of: ";
    for (size_t i = 0; i < p.enumValues.size(); ++i) facts += (i ? ", " : "") + p.enumValues[i];
  }
  facts += ")";
  if (!p.help.ends_with(facts) || p.help.size() == facts.size())
    bad(where, "help must be a text followed by \"" + facts + "\"");
  return p;
}

std::string compactJSON(const Value& v) {
  rapidjson::StringBuffer buf;
  rapidjson::Writer<rapidjson::StringBuffer> w(buf);
  v.Accept(w);
  return std::string(buf.GetString(), buf.GetSize());
}

// The operation's parameters, and the rules between them: distinct names and flags, a placeholder
// for every path parameter, no flag that a secret input flag of another would take.
void readParams(const Value& v, const std::string& where, Op& op) {
  if (const Value* params = member(v, "params")) {
    if (!params->IsArray()) bad(where, "\"params\" must be a list");
    for (const auto& p : params->GetArray()) op.params.push_back(readParam(p, where + " param " + std::to_string(op.params.size())));
  }
  std::set<std::string> names, flags;
  for (const auto& p : op.params) {
    if (!names.insert(p.name).second) bad(where, "two parameters named \"" + p.name + "\"");
    if (!flags.insert(p.flag).second) bad(where, "two parameters with flag \"" + p.flag + "\"");
    if (p.in == "path" && op.path.find("{" + p.name + "}") == std::string::npos)
      bad(where, "path template has no {" + p.name + "}");
  }
  for (const auto& p : op.params)
    for (const char* suffix : {"-env", "-file", "-stdin"})
      if (flags.count(p.flag + suffix)) bad(where, "flag \"" + p.flag + suffix + "\" collides with a secret input flag");
}

void readBody(const Value& v, const std::string& where, Schemas& schemas, Op& op) {
  const Value* body = member(v, "body");
  if (!body) return;
  checkKeys(*body, where + " body", {"required", "media_type", "schema", "template", "merge_path"});
  op.hasBody = true;
  op.bodyRequired = boolean(*body, "required", where);
  op.mediaType = str(*body, "media_type", where);
  op.bodyTemplate = str(*body, "template", where);
  op.mergePath = str(*body, "merge_path", where);
  if (const Value* schema = member(*body, "schema")) op.schema = schemas.add(*schema, where + " schema");
}

void readOutput(const Value& v, const std::string& where, Op& op) {
  const Value* output = member(v, "output");
  if (!output) bad(where, "missing \"output\"");
  checkKeys(*output, where + " output",
            {"list_path", "default_columns", "response_media_type", "pagination", "streaming", "response_schema"});
  op.listPath = str(*output, "list_path", where);
  if (const Value* schema = member(*output, "response_schema")) {
    Schemas check;  // the same rules as a body schema; the nodes themselves are not emitted
    check.add(*schema, where + " response schema");
    op.responseSchema = schema;
  }
  op.columns = strings(*output, "default_columns", where);
  op.responseMediaType = str(*output, "response_media_type", where);
  if (const Value* pg = member(*output, "pagination")) {
    checkKeys(*pg, where + " pagination", {"strategy", "token_param", "token_field", "limit_param"});
    op.hasPagination = true;
    op.pagination = {str(*pg, "strategy", where, true), str(*pg, "token_param", where), str(*pg, "token_field", where),
                     str(*pg, "limit_param", where)};
  }
  if (const Value* st = member(*output, "streaming")) {
    checkKeys(*st, where + " streaming", {"strategy"});
    op.hasStreaming = true;
    op.streaming = str(*st, "strategy", where, true);
  }
}

void readSecurity(const Value& v, const std::string& where, Op& op) {
  if (const Value* sec = member(v, "security")) {
    checkKeys(*sec, where + " security", {"public", "scopes"});
    op.hasSecurity = true;
    op.securityPublic = boolean(*sec, "public", where);
    op.scopes = strings(*sec, "scopes", where);
  }
  if (const Value* errs = member(v, "known_errors")) {
    if (!errs->IsArray()) bad(where, "\"known_errors\" must be a list");
    for (const auto& e : errs->GetArray()) {
      checkKeys(e, where + " known error", {"status", "cause"});
      const Value* status = member(e, "status");
      if (!status || !status->IsInt()) bad(where, "a known error needs an integer \"status\"");
      op.knownErrors.emplace_back(status->GetInt(), str(e, "cause", where));
    }
  }
}

void readExamples(const Value& v, const std::string& where, Op& op) {
  const Value* exs = member(v, "examples");
  if (!exs) return;
  if (!exs->IsArray()) bad(where, "\"examples\" must be a list");
  for (const auto& e : exs->GetArray()) {
    checkKeys(e, where + " example", {"summary", "command", "body_shape", "output_hints", "follow_up_commands"});
    Example ex;
    ex.summary = str(e, "summary", where);
    ex.command = str(e, "command", where);
    if (const Value* shape = member(e, "body_shape")) ex.bodyShape = compactJSON(*shape);
    if (const Value* hints = member(e, "output_hints")) {
      checkKeys(*hints, where + " example output hints", {"id_path", "list_path"});
      ex.hasOutputHints = true;
      ex.idPath = str(*hints, "id_path", where);
      ex.listPath = str(*hints, "list_path", where);
    }
    ex.followUps = strings(e, "follow_up_commands", where);
    op.examples.push_back(std::move(ex));
  }
}

void readShortcuts(const Value& v, const std::string& where, Op& op) {
  const Value* scs = member(v, "shortcuts");
  if (!scs) return;
  if (!scs->IsArray()) bad(where, "\"shortcuts\" must be a list");
  for (const auto& s : scs->GetArray()) {
    checkKeys(s, where + " shortcut", {"use", "params"});
    Shortcut sc;
    sc.use = str(s, "use", where, true);
    if (const Value* ps = member(s, "params")) {
      if (!ps->IsObject()) bad(where, "shortcut \"params\" must be an object");
      for (auto it = ps->MemberBegin(); it != ps->MemberEnd(); ++it) {
        if (!it->value.IsString()) bad(where, "shortcut params must be strings");
        sc.params.emplace_back(it->name.GetString(), it->value.GetString());
      }
      std::sort(sc.params.begin(), sc.params.end());
    }
    op.shortcuts.push_back(std::move(sc));
  }
}

Op readOp(const Value& v, const std::string& where0, Schemas& schemas) {
  checkKeys(v, where0, {"group", "use", "short", "long", "example", "examples", "aliases", "shortcuts", "operation_id",
                        "hidden", "deprecated", "method", "path", "default_hostname", "params", "body", "output",
                        "security", "notes", "prerequisites", "known_errors"});
  Op op;
  op.use = str(v, "use", where0, true);
  const std::string where = where0 + " (" + op.use + ")";
  op.group = str(v, "group", where, true);
  op.shortHelp = str(v, "short", where, true);
  op.longHelp = str(v, "long", where);
  op.example = str(v, "example", where);
  op.aliases = strings(v, "aliases", where);
  op.operationID = str(v, "operation_id", where, true);
  op.hidden = boolean(v, "hidden", where);
  op.deprecated = boolean(v, "deprecated", where);
  op.method = str(v, "method", where, true);
  op.path = str(v, "path", where, true);
  op.defaultHostname = str(v, "default_hostname", where);
  op.notes = strings(v, "notes", where);
  op.prerequisites = strings(v, "prerequisites", where);

  if (op.use != useFromOperationID(op.operationID))
    bad(where, "use does not follow from operation id \"" + op.operationID + "\"");
  static const std::set<std::string> methods = {"GET", "POST", "PUT", "PATCH", "DELETE"};
  if (!methods.count(op.method)) bad(where, "method \"" + op.method + "\" is not an upper-case HTTP method");
  if (op.group.empty() || op.shortHelp.empty()) bad(where, "group and short help must not be empty");

  readParams(v, where, op);
  readBody(v, where, schemas, op);
  readOutput(v, where, op);
  readSecurity(v, where, op);
  readExamples(v, where, op);
  readShortcuts(v, where, op);
  return op;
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

std::string schemaType(const Value* node) { return node ? str(*node, "type", "schema") : ""; }

// The ids file: {"ids": [{"param", "operations", "list", "items", "id", "description"}...]}. Each
// entry says that parameter `param` of each of `operations` (operation ids) names an item of the
// list at `items` in the answer of operation `list`, its value being the item's member `id` (the
// item itself when empty) and its description the member `description`. Every name is checked
// against the module: the parameters, the operations, the list in the list operation's response
// schema and the members of its items. The list operation's path parameters are taken from the
// completed operation's flags of the same names, so those must have them.
std::vector<IdCompletion> readIdCompletions(const Value& doc, const std::vector<Op>& ops) {
  checkKeys(doc, "ids", {"ids"});
  const Value* entries = member(doc, "ids");
  if (!entries || !entries->IsArray()) bad("ids", "\"ids\" must be a list");
  auto byID = [&](const std::string& id) -> const Op* {
    for (const Op& o : ops)
      if (o.operationID == id) return &o;
    return nullptr;
  };
  std::vector<IdCompletion> out;
  std::set<std::pair<std::string, std::string>> claimed;  // operation id, parameter
  size_t n = 0;
  for (const auto& e : entries->GetArray()) {
    std::string where = "ids entry " + std::to_string(n++);
    checkKeys(e, where, {"param", "operations", "list", "items", "id", "description"});
    const std::string param = str(e, "param", where, true);
    where += " (" + param + ")";
    const std::vector<std::string> operations = strings(e, "operations", where);
    const std::string listID = str(e, "list", where, true);
    IdCompletion row;
    row.items = str(e, "items", where);
    row.id = str(e, "id", where);
    row.description = str(e, "description", where);
    if (param.empty() || operations.empty()) bad(where, "needs a \"param\" and at least one of \"operations\"");
    for (const std::string* path : {&row.items, &row.id, &row.description})
      if (path->find('[') != std::string::npos) bad(where, "paths name members only: \"" + *path + "\"");

    const Op* list = byID(listID);
    if (!list) bad(where, "unknown list operation \"" + listID + "\"");
    const std::string notList = "operation \"" + listID + "\" is not a list operation: ";
    if (list->method != "GET") bad(where, notList + "its method is " + list->method);
    if (!list->responseSchema) bad(where, notList + "it has no response schema");
    const Value* items = schemaAt(list->responseSchema, row.items);
    if (schemaType(items) != "array") bad(where, notList + "its answer has no list at \"" + row.items + "\"");
    const Value* item = member(*items, "items");
    const std::string listName = "the items of \"" + listID + "\"";
    const Value* id = schemaAt(item, row.id);
    if (!id) bad(where, listName + " have no field \"" + row.id + "\"");
    if (schemaType(id) != "string" && schemaType(id) != "integer")
      bad(where, listName + (row.id.empty() ? " are" : " have a field \"" + row.id + "\" that is") + " not a string or integer");
    if (!row.description.empty() && schemaType(schemaAt(item, row.description)) != "string")
      bad(where, listName + " have no text field \"" + row.description + "\"");
    row.list = static_cast<size_t>(list - ops.data());
    for (const Param& p : list->params)
      if (p.in != "path" && p.required && p.def.empty())
        bad(where, "list operation \"" + listID + "\" needs the " + p.in + " parameter \"" + p.name + "\"");

    for (const std::string& opID : operations) {
      const Op* op = byID(opID);
      if (!op) bad(where, "unknown operation \"" + opID + "\"");
      auto named = [&](const std::string& name) -> const Param* {
        for (const Param& p : op->params)
          if (p.name == name) return &p;
        return nullptr;
      };
      const Param* completed = named(param);
      if (!completed) bad(where, "unknown parameter \"" + param + "\" of operation \"" + opID + "\"");
      if (completed->in != "path" && completed->type != "string")
        bad(where, "parameter \"" + param + "\" of operation \"" + opID + "\" is not text");
      if (!claimed.emplace(opID, param).second) bad(where, "parameter \"" + param + "\" of \"" + opID + "\" is completed twice");
      for (const Param& p : list->params) {
        const Param* given = p.in == "path" ? named(p.name) : nullptr;
        if (p.in == "path" && (!given || given->in != "path"))
          bad(where, "list operation \"" + listID + "\" needs the path parameter \"" + p.name + "\", which operation \"" +
                         opID + "\" lacks");
      }
      IdCompletion r = row;
      r.op = static_cast<size_t>(op - ops.data());
      r.flag = completed->flag;
      out.push_back(std::move(r));
    }
  }
  std::sort(out.begin(), out.end(), [](const IdCompletion& a, const IdCompletion& b) { return std::tie(a.op, a.flag) < std::tie(b.op, b.flag); });
  return out;
}

// ---- writing ---------------------------------------------------------------------------------

std::string lit(const std::string& s) { return ferno::cppStringLiteral(s); }

// The group command's name: the first word of the lower-cased group name, as the builder names it.
std::string groupWord(const std::string& group) {
  std::string out;
  for (char c : group) {
    if (c == ' ' || c == '\t') break;
    out += ferno::asciiLower(c);
  }
  return out;
}

// One text holding every distinct string of the tables; each string is referred to as
// {offset, size}, "{}" when empty.
struct TextPool {
  std::string text;
  std::map<std::string, size_t> offsets;

  std::string ref(const std::string& value) {
    if (value.empty()) return "{}";
    auto [at, added] = offsets.emplace(value, text.size());
    if (added) text += value;
    return "{" + std::to_string(at->second) + ", " + std::to_string(value.size()) + "}";
  }
};

// One table of generated/module_tables.h being written: its rows as C++ initialisers.
struct Table {
  // The rows' type, the array's name and the member of ModuleTables that holds it.
  Table(const char* type, const char* name, const char* member) : type(type), name(name), member(member) {}
  const char* type;
  const char* name;
  const char* member;
  std::ostringstream rows;
  size_t count = 0;

  // Appends a row; the range of rows added since `first`, as an initialiser.
  void add(const std::string& row) {
    rows << "    {" << row << "},\n";
    ++count;
  }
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
      const size_t firstProperty = properties_.count;
      for (const auto& [name, idx] : n.properties) properties_.add(field("Name", ref(name)) + field("Node", std::to_string(idx)));
      const std::string props = properties_.since(firstProperty);
      const std::string required = list(n.required);
      nodes_.add(field("Ref", ref(n.ref)) + field("Type", ref(n.type)) + field("Properties", props) +
                 field("Required", required) + (n.items >= 0 ? field("Items", std::to_string(n.items)) : ""));
    }
  }

  void op(const Op& o) {
    paths_.push_back({groupWord(o.group), o.use, operations_.count});
    std::string row = field("Group", ref(o.group)) + field("Use", ref(o.use)) + field("Short", ref(o.shortHelp)) +
                      field("Long", ref(o.longHelp)) + field("Example", ref(o.example)) +
                      field("OperationID", ref(o.operationID)) + field("Method", ref(o.method)) +
                      field("PathTpl", ref(o.path)) + field("DefaultHostname", ref(o.defaultHostname)) +
                      field("Aliases", list(o.aliases)) + field("Notes", list(o.notes)) +
                      field("Prerequisites", list(o.prerequisites)) + field("Params", params(o)) +
                      field("Shortcuts", shortcuts(o)) + field("Examples", examples(o)) +
                      field("KnownErrors", knownErrors(o));
    if (o.hasBody) {
      row += field("BodyMediaType", ref(o.mediaType)) + field("BodyTemplate", ref(o.bodyTemplate)) +
             field("BodyMergePath", ref(o.mergePath)) + field("BodySchema", std::to_string(o.schema));
    }
    row += field("ListPath", ref(o.listPath)) + field("ResponseMediaType", ref(o.responseMediaType)) +
           field("Columns", list(o.columns));
    if (o.hasPagination)
      row += field("PaginationStrategy", ref(o.pagination.strategy)) +
             field("PaginationTokenParam", ref(o.pagination.tokenParam)) +
             field("PaginationTokenField", ref(o.pagination.tokenField)) +
             field("PaginationLimitParam", ref(o.pagination.limitParam));
    if (o.hasStreaming) row += field("StreamingStrategy", ref(o.streaming));
    if (o.hasSecurity) row += field("Scopes", list(o.scopes));
    row += field("Marks", marks(o));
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
      ids_.add(trimmed(field("Operation", std::to_string(r.op)) + field("Flag", ref(r.flag)) +
                       field("List", std::to_string(r.list)) + field("Items", ref(r.items)) + field("ID", ref(r.id)) +
                       field("Description", ref(r.description))));
  }

  // Everything, after the last operation; `inner` as in generate().
  void write(std::ostream& os, const std::string& service, const std::string& inner) {
    std::sort(paths_.begin(), paths_.end());
    for (const auto& [group, use, op] : paths_) names_.add(field("GroupName", ref(group)) + field("Use", ref(use)) + field("Operation", std::to_string(op)));
    const std::string serviceRef = lit(service);
    // With its length: the text may hold NUL bytes.
    os << "constexpr std::string_view kText(" << lit(pool_.text) << ", " << pool_.text.size() << ");\n\n";
    for (const Table* t : all()) t->define(os);
    os << "\nconstexpr ModuleTables kTables{\n"
       << "    .Service = " << serviceRef << ",\n"
       << "    .Text = kText,\n";
    for (const Table* t : all()) os << "    ." << t->member << " = " << t->span() << ",\n";
    os << "};\n\n}  // namespace\n\n"
       << "const ModuleTables& VornTables() { return kTables; }\n\n"
       << "}  // namespace ferno::generated" << (inner.empty() ? "" : "::" + inner) << "\n";
  }

 private:
  static std::string field(const char* name, const std::string& value) {
    return value == "{}" || value.empty() ? "" : std::string(".") + name + " = " + value + ", ";
  }
  static std::string trimmed(std::string row) {
    if (row.size() >= 2) row.resize(row.size() - 2);
    return row;
  }
  static std::string marks(const Op& o) {
    std::vector<std::string> set;
    auto add = [&](bool on, const char* name) {
      if (on) set.push_back(std::string("mark::") + name);
    };
    add(o.hidden, "Hidden");
    add(o.deprecated, "Deprecated");
    add(o.hasBody, "Body");
    add(o.bodyRequired, "BodyRequired");
    add(o.hasPagination, "Pagination");
    add(o.hasStreaming, "Streaming");
    add(o.hasSecurity, "Security");
    add(o.securityPublic, "Public");
    std::string out;
    for (size_t i = 0; i < set.size(); ++i) out += (i ? " | " : "") + set[i];
    return out;
  }

  std::string ref(const std::string& value) { return pool_.ref(value); }

  std::string list(const std::vector<std::string>& values) {
    const size_t first = lists_.count;
    for (const std::string& v : values) lists_.add(strip(ref(v)));
    return lists_.since(first);
  }
  // "{offset, size}" without its braces, as a row of the list table.
  static std::string strip(const std::string& braced) { return braced.substr(1, braced.size() - 2); }

  std::string params(const Op& o) {
    const size_t first = params_.count;
    for (const Param& p : o.params)
      params_.add(trimmed(field("Name", ref(p.name)) + field("Flag", ref(p.flag)) + field("In", ref(p.in)) +
                          field("ValueType", ref(p.type)) + field("Help", ref(p.help)) + field("Default", ref(p.def)) +
                          field("Format", ref(p.format)) + field("Enum", list(p.enumValues)) +
                          field("Required", p.required ? "true" : "") + field("Deprecated", p.deprecated ? "true" : "")));
    return params_.since(first);
  }

  std::string shortcuts(const Op& o) {
    const size_t first = shortcuts_.count;
    for (const Shortcut& sc : o.shortcuts) {
      const size_t firstPreset = presets_.count;
      for (const auto& [key, value] : sc.params) presets_.add(trimmed(field("Key", ref(key)) + field("Value", ref(value))));
      shortcuts_.add(trimmed(field("Use", ref(sc.use)) + field("Presets", presets_.since(firstPreset))));
    }
    return shortcuts_.since(first);
  }

  std::string examples(const Op& o) {
    const size_t first = examples_.count;
    for (const Example& e : o.examples)
      examples_.add(trimmed(field("Summary", ref(e.summary)) + field("Command", ref(e.command)) +
                            field("BodyShape", ref(e.bodyShape)) + field("IDPath", ref(e.idPath)) +
                            field("ListPath", ref(e.listPath)) + field("HasOutputHints", e.hasOutputHints ? "true" : "") +
                            field("FollowUps", list(e.followUps))));
    return examples_.since(first);
  }

  std::string knownErrors(const Op& o) {
    const size_t first = knownErrors_.count;
    for (const auto& [status, cause] : o.knownErrors)
      knownErrors_.add(trimmed(field("Status", std::to_string(status)) + field("Cause", ref(cause))));
    return knownErrors_.since(first);
  }

  std::vector<const Table*> all() const {
    return {&operations_, &lists_,    &params_,      &nodes_, &properties_, &shortcuts_,
            &presets_,    &examples_, &knownErrors_, &names_, &ids_};
  }
  TextPool pool_;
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


// The module block: display name, command name and where the API description came from.
struct Module {
  std::string name, command;
  std::string backend, repository, tag, commit, file;
};

Module readModule(const Value& doc) {
  const Value* m = member(doc, "module");
  if (!m) bad("data", "missing \"module\"");
  checkKeys(*m, "module", {"name", "command", "source"});
  Module mod;
  mod.name = str(*m, "name", "module", true);
  mod.command = str(*m, "command", "module", true);
  const Value* src = member(*m, "source");
  if (!src) bad("module", "missing \"source\"");
  checkKeys(*src, "module source", {"backend", "repository", "tag", "commit", "file"});
  mod.backend = str(*src, "backend", "module source", true);
  mod.repository = str(*src, "repository", "module source", true);
  mod.tag = str(*src, "tag", "module source", true);
  mod.commit = str(*src, "commit", "module source", true);
  mod.file = str(*src, "file", "module source", true);
  return mod;
}

std::vector<Op> readOps(const Value& doc, Schemas& schemas) {
  if (!doc.IsObject()) bad("data", "must be an object with \"module\" and \"operations\"");
  checkKeys(doc, "data", {"module", "operations"});
  const Value* list = member(doc, "operations");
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
  std::string group;
  for (const Op& o : ops) {
    if (o.group != group) {
      group = o.group;
      os << "\n## " << group << "\n";
    }
    os << "\n### `" << mod.command << " " << groupWord(o.group) << " " << o.use << "`\n\n"
       << "- Summary: " << o.shortHelp << "\n"
       << "- HTTP: `" << o.method << " " << o.path << "`\n"
       << "- Auth: required\n";
    if (!o.hasBody) {
      os << "- Body: none\n";
    } else {
      os << "- Body: " << (o.bodyRequired ? "required" : "optional");
      if (!o.mediaType.empty()) os << " (`" << o.mediaType << "`)";
      os << "\n";
    }
    if (o.params.empty()) {
      os << "- Flags: none\n";
    } else {
      os << "- Flags:\n";
      for (const Param& p : o.params) {
        os << "  - `--" << p.flag << "` (" << p.in;
        if (p.required) os << ", required";
        if (!p.def.empty()) os << ", default " << p.def;
        os << "): " << p.help << "\n";
      }
    }
    std::vector<std::string> output;
    if (!o.listPath.empty()) output.push_back("list path `" + o.listPath + "`");
    if (!o.columns.empty()) {
      std::string cols;
      for (size_t i = 0; i < o.columns.size(); ++i) cols += (i ? ", " : "") + o.columns[i];
      output.push_back("default columns " + cols);
    }
    if (!o.responseMediaType.empty()) output.push_back("response `" + o.responseMediaType + "`");
    if (o.hasPagination) output.push_back("pagination " + o.pagination.strategy);
    os << "- Output: ";
    if (output.empty()) os << "none";
    for (size_t i = 0; i < output.size(); ++i) os << (i ? "; " : "") << output[i];
    os << "\n";
  }
}

bool writeFile(const char* path, const std::string& content) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << content;
  if (!file) {
    std::cerr << "module_gen: cannot write " << path << "\n";
    return false;
  }
  return true;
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
  if (doc.HasParseError()) {
    std::cerr << "module_gen: " << path << ": offset " << doc.GetErrorOffset() << ": "
              << rapidjson::GetParseError_En(doc.GetParseError()) << "\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string idsPath;
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] != "--ids") continue;
    idsPath = args[i + 1];
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    break;
  }
  if (args.size() != 3 && args.size() != 4) {
    std::cerr << "usage: module_gen <data.json> <output.cpp> <reference.md> [--ids <ids.json>] [namespace]\n";
    return 2;
  }
  rapidjson::Document doc, idsDoc;
  if (!readJSON(args[0], doc)) return 1;
  if (!idsPath.empty() && !readJSON(idsPath, idsDoc)) return 1;
  std::ostringstream tables, page;
  std::string reading = args[0];
  try {
    const Module mod = readModule(doc);
    Schemas schemas;
    std::vector<Op> ops = readOps(doc, schemas);
    std::vector<IdCompletion> ids;
    if (!idsPath.empty()) {
      reading = idsPath;
      ids = readIdCompletions(idsDoc, ops);
      reading = args[0];
    }
    generate(mod, schemas, ops, ids, args.size() == 4 ? args[3] : "", tables);
    reference(mod, ops, page);
  } catch (const DataError& e) {
    std::cerr << "module_gen: " << reading << ": " << e.what() << "\n";
    return 1;
  }
  return writeFile(args[1].c_str(), tables.str()) && writeFile(args[2].c_str(), page.str()) ? 0 : 1;
}
