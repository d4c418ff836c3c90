// Reading and checking the operation data file and the ids file; see module_data.h.
#include "generated/tools/module_data.h"

#include <algorithm>
#include <initializer_list>
#include <set>
#include <span>
#include <tuple>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "support/ascii.h"
#include "support/json_path.h"
#include "support/number_parse.h"
#include "support/text.h"

namespace ferno::modulegen {
namespace {

using rapidjson::Value;

// Every broken rule in this file ends here: the throw abandons the whole read, so the first
// problem found is the one reported and no partly checked result reaches the caller. Readers pass
// down a `where` that grows with depth, such as "operation 3 (list-runs) param 0", which is why it
// is a string built by the callers. Being noreturn, it lets callers use a value right after the
// check that guards it.
[[noreturn]] void bad(const std::string& where, const std::string& what) { throw DataError(where + ": " + what); }

// ---- reading helpers -------------------------------------------------------------------------

// The member `key` of an object, nullptr when it is absent or null.
const Value* member(const Value& obj, const char* key) {
  // `obj` must already be known to be an object, because FindMember may not be called on other
  // kinds of value. Since null counts as absent, `"body": null` reads the same as no "body" at
  // all.
  auto it = obj.FindMember(key);
  return it == obj.MemberEnd() || it->value.IsNull() ? nullptr : &it->value;
}

// An object of the data, read member by member; `where` names it in the errors about its members.
struct Obj {
  // A reference into the parsed document, not a copy: an Obj, and the pointers and spans it hands
  // out, are valid only while that document lives.
  const Value& v;
  std::string where;

  const Value* get(const char* key) const { return member(v, key); }
  const Value& need(const char* key) const {
    if (const Value* m = get(key)) return *m;
    bad(where, std::string("missing \"") + key + "\"");
  }
  // Absent and "" give the same result, and `required` asks only that the member be there, so a
  // caller that can't accept an empty text must test for it. The length is passed on so that a
  // text holding a NUL isn't cut short.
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

bool oneOf(const std::string& value, std::initializer_list<const char*> set) {
  return std::any_of(set.begin(), set.end(), [&](const char* s) { return value == s; });
}

// `v` as an object of none but the `allowed` keys. The errors about its keys name `where` followed by
// `what`, when given; those about its members name `where` alone.
Obj object(const Value& v, const std::string& where, std::initializer_list<const char*> allowed,
           const std::string& what = "") {
  const std::string at = what.empty() ? where : where + " " + what;
  if (!v.IsObject()) bad(at, "must be an object");
  // Walks the members themselves instead of looking up the allowed ones, so a misspelt optional
  // key is an error, not a silently missing value. A key whose value is null is checked too.
  for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) {
    std::string key = it->name.GetString();
    if (!oneOf(key, allowed)) bad(at, "unknown key \"" + key + "\"");
  }
  return {v, where};
}

template <class T, class Pred>
const T* findIf(const std::vector<T>& items, Pred pred) {
  // The result points into `items` and is valid until that vector changes; IdReader subtracts the
  // start of the vector from it to get an index.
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
  // "pageSize" gives "page-size" and "userID" gives "user-id" under either rule. "HTTPServer"
  // gives "http-server" with `runs`, because the S follows an upper-case letter and precedes a
  // lower-case one, but "httpserver" without. The first letter gets no "-" before it, and other
  // characters pass through unchanged.
  for (size_t i = 0; i < s.size(); ++i) {
    if (i > 0 && upper(s[i]) &&
        (lower(s[i - 1]) || ferno::isAsciiDigit(s[i - 1]) ||
         (runs && upper(s[i - 1]) && i + 1 < s.size() && lower(s[i + 1]))))
      out += '-';
    out += ferno::asciiLower(s[i]);
  }
  return out;
}

// Read by the program's own parser, so a default the builder would not read (" 5") fails here.
void checkDefault(const Param& p, const std::string& where) {
  // An empty default means there is none. The type has been checked by readParam before this call,
  // so a type that matches no line below is "string", for which any text will do.
  if (p.def.empty()) return;
  if (p.type.starts_with("[]")) bad(where, "list parameters take no default");
  if (p.type == "int64" && !ferno::parseInt64(p.def)) bad(where, "default is not a decimal integer");
  if (p.type == "float64" && !ferno::parseFloat64(p.def)) bad(where, "default is not a decimal number");
  if (p.type == "bool" && p.def != "true" && p.def != "false") bad(where, "default must be true or false");
}

Param readParam(const Value& v, const std::string& where) {
  const Obj o =
      object(v, where, {"name", "flag", "in", "type", "required", "default", "enum", "help", "format", "deprecated"});
  // The values are positional and must follow the order of Param's members, where `help` comes
  // before `def` and the two flags before the enum values. Several neighbours share a type, so a
  // swap would still compile.
  Param p{o.str("name", true), o.str("flag", true), o.str("in", true), o.str("type", true), o.str("help", true),
          o.str("default"), o.str("format"), o.flag("required"), o.flag("deprecated"), o.strs("enum")};
  if (!oneOf(p.in, {"path", "query", "header", "formData", "variable"})) bad(where, "unknown location \"" + p.in + "\"");
  if (!oneOf(p.type, {"string", "bool", "int64", "float64", "[]string", "[]bool", "[]int64", "[]float64"}))
    bad(where, "unknown value type \"" + p.type + "\"");
  // The flag is written out in the data but is not free to choose: name "pageSize" allows only
  // "page-size".
  if (p.flag != kebab(p.name, false)) bad(where, "flag \"" + p.flag + "\" does not follow from name \"" + p.name + "\"");
  checkDefault(p, where);
  // The help text ends with the parameter's facts, so that they can never disagree.
  const std::string facts = " (" + p.in + (p.required ? ", required" : "") +
                            (p.enumValues.empty() ? "" : ", one of: " + ferno::joinStrings(p.enumValues, ", ")) + ")";
  // For a required query parameter with two enum values the ending is " (query, required, one of:
  // asc, desc)". The size comparison rejects a help text that is nothing but this ending.
  if (!p.help.ends_with(facts) || p.help.size() == facts.size())
    bad(where, "help must be a text followed by \"" + facts + "\"");
  return p;
}

// The operation's parameters, and the rules between them: distinct names and flags, a placeholder
// for every path parameter, no flag that a secret input flag of another would take.
void readParams(const Obj& o, Op& op) {
  // The size before the push is the zero-based position of the parameter being read, which is how
  // errors name it.
  for (const Value& p : o.list("params"))
    op.params.push_back(readParam(p, o.where + " param " + std::to_string(op.params.size())));
  std::set<std::string> names, flags;
  // Names and flags need separate sets, since distinct names can yield one flag: "pageSize" and
  // "page-size" both become "page-size". The placeholder is looked up by name, not by flag, and
  // `op.path` must have been filled in before this call.
  for (const auto& p : op.params) {
    if (!names.insert(p.name).second) bad(o.where, "two parameters named \"" + p.name + "\"");
    if (!flags.insert(p.flag).second) bad(o.where, "two parameters with flag \"" + p.flag + "\"");
    if (p.in == "path" && op.path.find("{" + p.name + "}") == std::string::npos)
      bad(o.where, "path template has no {" + p.name + "}");
  }
  // A second pass, because the colliding flag may belong to a parameter listed later: "token"
  // collides with "token-file" in either order. The test covers every parameter, whatever its
  // location or type.
  for (const auto& p : op.params)
    for (const char* suffix : {"-env", "-file", "-stdin"})
      if (flags.count(p.flag + suffix)) bad(o.where, "flag \"" + p.flag + suffix + "\" collides with a secret input flag");
}

void readBody(const Obj& o, Schemas& schemas, Op& op) {
  const Value* v = o.get("body");
  if (!v) return;
  const Obj body = object(*v, o.where, {"required", "media_type", "schema", "template", "merge_path"}, "body");
  // Set by the mere presence of the object, so `"body": {}` still declares an optional body
  // without media type or schema, and `schema` stays -1.
  op.hasBody = true;
  op.bodyRequired = body.flag("required");
  op.mediaType = body.str("media_type");
  op.bodyTemplate = body.str("template");
  op.mergePath = body.str("merge_path");
  if (const Value* schema = body.get("schema")) op.schema = schemas.add(*schema, o.where + " schema");
}

// Unlike the body, "output" must be present, though it may be empty. `responseSchema` keeps a
// pointer into the parsed document, so that document must outlive the operations. The schema is
// run through a throwaway Schemas for its checks alone, which lets checkList later walk it without
// testing the kind of each node again.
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
    // Once the object is there only the strategy is compulsory; the other three become "" when
    // left out.
    const Obj pg = object(*v, o.where, {"strategy", "token_param", "token_field", "limit_param"}, "pagination");
    op.hasPagination = true;
    op.paginationStrategy = pg.str("strategy", true);
    op.tokenParam = pg.str("token_param"), op.tokenField = pg.str("token_field"), op.limitParam = pg.str("limit_param");
  }
  if (const Value* v = out.get("streaming")) {
    op.hasStreaming = true;
    op.streaming = object(*v, o.where, {"strategy"}, "streaming").str("strategy", true);
  }
}

void readSecurity(const Obj& o, Op& op) {
  if (const Value* v = o.get("security")) {
    const Obj sec = object(*v, o.where, {"public", "scopes"}, "security");
    // Records that the object was given, which keeps an empty "security" distinct from an absent
    // one.
    op.hasSecurity = true;
    op.securityPublic = sec.flag("public");
    op.scopes = sec.strs("scopes");
  }
  for (const Value& v : o.list("known_errors")) {
    const Obj e = object(v, o.where, {"status", "cause"}, "known error");
    const Value* status = e.get("status");
    // IsInt is false for the text "404" and also for 404.0, which is parsed as a floating-point
    // number.
    if (!status || !status->IsInt()) bad(o.where, "a known error needs an integer \"status\"");
    op.knownErrors.emplace_back(status->GetInt(), e.str("cause"));
  }
}

// Whitespace between tokens is dropped and members keep their order in the data, so `{ "b": 1,
// "a": 2 }` becomes `{"b":1,"a":2}`.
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
    // The shape may be any JSON value, as it is carried along as text and not interpreted here. A
    // null shape counts as absent and leaves the text empty.
    if (const Value* shape = e.get("body_shape")) ex.bodyShape = compactJSON(*shape);
    if (const Value* hints = e.get("output_hints")) {
      const Obj h = object(*hints, o.where, {"id_path", "list_path"}, "example output hints");
      // Tells an example with an empty hints object from one without hints, since both leave the
      // two paths empty.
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
    // Read by hand instead of through object(), because the keys here are chosen by the data and
    // there is no fixed list to check them against.
    if (const Value* ps = s.get("params")) {
      if (!ps->IsObject()) bad(o.where, "shortcut \"params\" must be an object");
      for (auto it = ps->MemberBegin(); it != ps->MemberEnd(); ++it) {
        if (!it->value.IsString()) bad(o.where, "shortcut params must be strings");
        sc.params.emplace_back(it->name.GetString(), it->value.GetString());
      }
      // Sorting makes the result independent of the order in which the data file writes the
      // presets.
      std::sort(sc.params.begin(), sc.params.end());
    }
    op.shortcuts.push_back(std::move(sc));
  }
}

Op readOp(const Value& v, const std::string& where, Schemas& schemas) {
  Obj o = object(v, where, {"group", "use", "short", "long", "example", "examples", "aliases", "shortcuts", "operation_id",
                            "hidden", "deprecated", "method", "path", "default_hostname", "params", "body", "output",
                            "security", "notes", "prerequisites", "known_errors"});
  // Read ahead of the other members so that their errors can carry the operation's name. Only an
  // unknown key or a fault in "use" itself is reported with the bare position.
  const std::string use = o.str("use", true);
  o.where += " (" + use + ")";
  // Positional, in the order of Op's members. The braces evaluate from left to right, so the first
  // missing member in this order is the one reported.
  Op op{use, o.str("group", true), o.str("short", true), o.str("long"), o.str("example"), o.strs("aliases"),
        o.str("operation_id", true), o.flag("hidden"), o.flag("deprecated"), o.str("method", true),
        o.str("path", true), o.str("default_hostname"), o.strs("notes"), o.strs("prerequisites")};

  // Compared with the command-name form of kebab: operation id "listMCPs" demands the use
  // "list-mc-ps".
  if (op.use != kebab(op.operationID, true))
    bad(o.where, "use does not follow from operation id \"" + op.operationID + "\"");
  if (!oneOf(op.method, {"GET", "POST", "PUT", "PATCH", "DELETE"}))
    bad(o.where, "method \"" + op.method + "\" is not an upper-case HTTP method");
  // str() lets a required member be "", so emptiness is tested separately for these two.
  if (op.group.empty() || op.shortHelp.empty()) bad(o.where, "group and short help must not be empty");

  // Must come after the initialiser above, since the check of path parameters searches `op.path`.
  readParams(o, op);
  readBody(o, schemas, op);
  readOutput(o, op);
  readSecurity(o, op);
  readExamples(o, op);
  readShortcuts(o, op);
  return op;
}
// The schema node at a dotted path of member names below `node`; nullptr when a member is missing.
const Value* schemaAt(const Value* node, const std::string& path) {
  // An empty path names the node itself, which lets the ids file point at a whole answer or a
  // whole item. The result is null if `node` was.
  if (path.empty()) return node;
  for (const ferno::pathSegment& seg : ferno::parsePath(path)) {
    // A member missing halfway leaves `node` null, and the next round stops here. For "data.runs"
    // the walk takes "data" from the root's properties, then "runs" from that node's properties. A
    // "ref" is not followed, and a segment with an index never matches.
    const Value* props = node ? member(*node, "properties") : nullptr;
    if (!props || seg.idx >= 0) return nullptr;
    // StringRef borrows the key's characters instead of copying them, so `seg` must live through
    // the lookup; it does, as the loop holds the parsed path.
    auto it = props->FindMember(Value(rapidjson::StringRef(seg.key.data(), seg.key.size())));
    node = it == props->MemberEnd() ? nullptr : &it->value;
  }
  return node;
}

// A null node and a node without a type both give "", so callers can compare with a type name
// without a null test first.
std::string schemaType(const Value* node) { return node ? Obj{*node, "schema"}.str("type") : ""; }

// Checks that operation `listID` is a GET whose answer has a list at `row.items` whose items hold
// the id and the description, and that it needs no parameter but the path ones.
void checkList(const std::string& where, const std::string& listID, const Op& list, const IdCompletion& row) {
  const std::string notList = "operation \"" + listID + "\" is not a list operation: ";
  if (list.method != "GET") bad(where, notList + "its method is " + list.method);
  if (!list.responseSchema) bad(where, notList + "it has no response schema");
  // This test must precede the dereference below: a missing node has type "" and is rejected here.
  // Schemas::add has already refused arrays without "items", so `item` is not null either.
  const Value* items = schemaAt(list.responseSchema, row.items);
  if (schemaType(items) != "array") bad(where, notList + "its answer has no list at \"" + row.items + "\"");
  const Value* item = member(*items, "items");
  const std::string listName = "the items of \"" + listID + "\"";
  // With an empty `row.id` this is the item itself, as for an answer that is a plain list of
  // strings.
  const Value* id = schemaAt(item, row.id);
  if (!id) bad(where, listName + " have no field \"" + row.id + "\"");
  if (schemaType(id) != "string" && schemaType(id) != "integer")
    bad(where, listName + (row.id.empty() ? " are" : " have a field \"" + row.id + "\" that is") + " not a string or integer");
  if (!row.description.empty() && schemaType(schemaAt(item, row.description)) != "string")
    bad(where, listName + " have no text field \"" + row.description + "\"");
  // A required parameter with a default passes, since it can be left to that default. Path
  // parameters are skipped here because complete() matches them against each completed operation.
  for (const Param& p : list.params)
    if (p.in != "path" && p.required && p.def.empty())
      bad(where, "list operation \"" + listID + "\" needs the " + p.in + " parameter \"" + p.name + "\"");
}

// The checks of the ids file, entry by entry (see readIdCompletions).
struct IdReader {
  // Rows store positions in this vector, so they have meaning only together with the same,
  // unchanged list of operations.
  const std::vector<Op>& ops;
  std::vector<IdCompletion> out{};
  // Kept across all entries, so a parameter claimed by two different entries is caught, as is an
  // operation named twice within one entry.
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
    // The two positions and the flag are placeholders: `list` is set below, `op` and `flag` by
    // complete().
    IdCompletion row{0, "", 0, e.str("items"), e.str("id"), e.str("description")};
    if (param.empty() || operations.empty()) bad(e.where, "needs a \"param\" and at least one of \"operations\"");
    // An index such as "runs[0].id" is refused here with its own message; schemaAt would only
    // report that the member was not found.
    for (const std::string* path : {&row.items, &row.id, &row.description})
      if (path->find('[') != std::string::npos) bad(e.where, "paths name members only: \"" + *path + "\"");
    const Op* list = byID(listID);
    if (!list) bad(e.where, "unknown list operation \"" + listID + "\"");
    checkList(e.where, listID, *list, row);
    row.list = static_cast<size_t>(list - ops.data());
    // The row is passed by value, so each operation fills in its own copy and nothing carries over
    // to the next.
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
    // A path parameter may have any type, whereas elsewhere only "string" will do; "[]string" is
    // refused as well.
    if (completed->in != "path" && completed->type != "string")
      bad(where, "parameter \"" + param + "\" of operation \"" + opID + "\" is not text");
    if (!claimed.emplace(opID, param).second) bad(where, "parameter \"" + param + "\" of \"" + opID + "\" is completed twice");
    // If the list operation's path is "/projects/{project}/runs", the completed operation needs a
    // parameter "project" that is also in its path. One of the same name in the query does not
    // count.
    for (const Param& p : list.params) {
      const Param* given = named(p.name);
      if (p.in == "path" && (!given || given->in != "path"))
        bad(where, "list operation \"" + list.operationID + "\" needs the path parameter \"" + p.name +
                       "\", which operation \"" + opID + "\" lacks");
    }
    row.op = static_cast<size_t>(op - ops.data());
    // The flag is stored, not the parameter name that the ids file uses.
    row.flag = completed->flag;
    out.push_back(std::move(row));
  }
};
}  // namespace

int Schemas::add(const Value& v, const std::string& where) {
  const Obj o = object(v, where, {"ref", "type", "properties", "required", "items"});
  Node n{.ref = o.str("ref"), .type = o.str("type")};
  if (!oneOf(n.type, {"", "object", "array", "string", "integer", "number", "boolean"}))
    bad(where, "unknown schema type \"" + n.type + "\"");
  if (const Value* props = o.get("properties")) {
    if (!props->IsObject()) bad(where, "\"properties\" must be an object");
    // Recursing before the node itself is stored gives children lower positions than their parent.
    // The `where` passed down spells the route, as in "schema.data[].id".
    for (auto it = props->MemberBegin(); it != props->MemberEnd(); ++it) {
      std::string name(it->name.GetString(), it->name.GetStringLength());
      n.properties.emplace_back(name, add(it->value, where + "." + name));
    }
    // Sorted by name so that two objects listing the same members in different order compare equal
    // and share a node. It also puts equal names side by side, which the duplicate check relies
    // on.
    std::sort(n.properties.begin(), n.properties.end());
    for (size_t i = 1; i < n.properties.size(); ++i)
      if (n.properties[i].first == n.properties[i - 1].first)
        bad(where, "duplicate member \"" + n.properties[i].first + "\"");
  }
  // Kept in the order of the data, so nodes that differ only in the order of "required" remain two
  // nodes.
  n.required = o.strs("required");
  if (const Value* items = o.get("items")) n.items = add(*items, where + "[]");
  if (n.type == "array" && n.items < 0) bad(where, "an array node needs \"items\"");
  // The current size is the position the node takes if it is new; otherwise the stored position is
  // returned. An object with two plain string members adds the string node at 0, finds it again
  // for the second member, and becomes node 1. The map copies `n` as its key, so moving `n` into
  // the vector afterwards leaves the key intact.
  auto [at, added] = index.emplace(n, static_cast<int>(nodes.size()));
  if (added) nodes.push_back(std::move(n));
  return at->second;
}

Module readModule(const Value& doc) {
  // Needed because the Obj on the next line is built directly, without the check that object()
  // makes. Other top-level keys are not looked at here; readOps rejects unknown ones.
  if (!doc.IsObject()) bad("data", "must be an object with \"module\" and \"operations\"");
  const Obj m = object(Obj{doc, "data"}.need("module"), "module", {"name", "command", "source"});
  const std::string name = m.str("name", true), command = m.str("command", true);
  const Obj src = object(m.need("source"), "module source", {"backend", "repository", "tag", "commit", "file"});
  return {name,          command, src.str("backend", true), src.str("repository", true), src.str("tag", true),
          src.str("commit", true), src.str("file", true)};
}

std::vector<Op> readOps(const Value& doc, Schemas& schemas) {
  // The pointer refers to the document, not to the temporary Obj, so it stays valid after this
  // statement. An empty list is accepted and yields no operations.
  const Value* list = object(doc, "data", {"module", "operations"}).get("operations");
  if (!list || !list->IsArray()) bad("data", "\"operations\" must be a list of operations");
  std::vector<Op> ops;
  for (const auto& v : list->GetArray()) ops.push_back(readOp(v, "operation " + std::to_string(ops.size()), schemas));

  // Groups in ascending byte order, operations within a group in ascending order of use.
  for (size_t i = 1; i < ops.size(); ++i) {
    // Equal pairs fail the comparison too, so a group and use together identify one operation. The
    // order is that of bytes, which puts "Zones" before "apps".
    const Op& a = ops[i - 1];
    const Op& b = ops[i];
    if (std::tie(a.group, a.use) >= std::tie(b.group, b.use))
      bad("operation " + std::to_string(i) + " (" + b.use + ")", "out of order after \"" + a.group + "\" / \"" + a.use + "\"");
  }
  return ops;
}

std::vector<IdCompletion> readIdCompletions(const Value& doc, const std::vector<Op>& ops) {
  const Obj file = object(doc, "ids", {"ids"});
  // list() treats an absent member as an empty list, so its presence is tested first. A list that
  // is there but empty is accepted.
  if (!file.get("ids")) bad("ids", "\"ids\" must be a list");
  IdReader reader{.ops = ops};
  size_t n = 0;
  for (const Value& e : file.list("ids")) reader.entry(e, "ids entry " + std::to_string(n++));
  // No two rows compare equal: `claimed` admits each parameter of an operation once, and
  // readParams keeps flags distinct within an operation. The order is therefore fully determined,
  // although std::sort is not stable.
  std::sort(reader.out.begin(), reader.out.end(),
            [](const IdCompletion& a, const IdCompletion& b) { return std::tie(a.op, a.flag) < std::tie(b.op, b.flag); });
  // A member of a local object is not moved implicitly on return, so without std::move the rows
  // would be copied.
  return std::move(reader.out);
}

}  // namespace ferno::modulegen
