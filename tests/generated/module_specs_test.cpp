// The compiled-in tables hold exactly what the data file says.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "generated/module_tables.h"
#include "generated/vorn_tables.h"
#include "module_data.h"
#include "tests/testkit/module_specs.h"

namespace ferno::generated {
namespace {

using testkit::VornSpecs;

using rapidjson::Value;
using model::CommandSpec;
using model::ParamSpec;
using model::SchemaSpec;

// An absent member and a null one both read as the empty text, which is also what the tables hold
// for a text that is not set. Any other value has to be a string, as GetString requires.
std::string text(const Value& obj, const char* key) {
  auto it = obj.FindMember(key);
  if (it == obj.MemberEnd() || it->value.IsNull()) return "";
  return it->value.GetString();
}

// An absent member, a null or any value that is not a boolean reads as false.
bool flag(const Value& obj, const char* key) {
  auto it = obj.FindMember(key);
  return it != obj.MemberEnd() && it->value.IsBool() && it->value.GetBool();
}

// An absent or null list reads as empty. Otherwise the elements, which must be strings, keep their
// order in the file.
std::vector<std::string> texts(const Value& obj, const char* key) {
  std::vector<std::string> out;
  auto it = obj.FindMember(key);
  if (it == obj.MemberEnd() || it->value.IsNull()) return out;
  for (const auto& v : it->value.GetArray()) out.emplace_back(v.GetString());
  return out;
}

// Overload for the table side: it copies the views into strings, so that both sides of a
// comparison have the same type.
std::vector<std::string> texts(std::span<const std::string_view> views) { return {views.begin(), views.end()}; }

// Compares a schema node with its data, member by member, all the way down.
void expectSchema(const SchemaSpec& got, const Value& want, const std::string& where) {
  // `where` grows with the depth and shows the place in a failure: the items of a property "tags"
  // in a body end in " body.tags[]".
  EXPECT_EQ(got.Ref, text(want, "ref")) << where;
  EXPECT_EQ(got.Type, text(want, "type")) << where;
  // Compared in the order of the data file; unlike the property names, this list is not sorted.
  EXPECT_EQ(texts(got.Required), texts(want, "required")) << where;
  auto props = want.FindMember("properties");
  std::vector<std::string> wantNames;
  if (props != want.MemberEnd() && !props->value.IsNull())
    for (auto it = props->value.MemberBegin(); it != props->value.MemberEnd(); ++it) wantNames.emplace_back(it->name.GetString());
  // Only the expected names are sorted. The names from the table are taken as they come, so the
  // comparison also fails when the table holds them in another order.
  std::sort(wantNames.begin(), wantNames.end());
  std::vector<std::string> gotNames;
  for (const auto& p : got.Properties) gotNames.emplace_back(p.Name);
  // This also guards the loop below: once the names match, every lookup by name finds its member,
  // and if the data has no properties the loop does not run and `props` is not read. The assertion
  // leaves only this call, so the caller goes on with its other nodes.
  ASSERT_EQ(gotNames, wantNames) << where;  // also: members in ascending byte order
  for (const auto& p : got.Properties)
    expectSchema(p.Schema, props->value[std::string(p.Name).c_str()], where + "." + std::string(p.Name));
  // An array's element schema. The recursion ends at nodes that have neither properties nor items.
  auto items = want.FindMember("items");
  if (items == want.MemberEnd() || items->value.IsNull()) {
    EXPECT_EQ(got.Items, nullptr) << where;
  } else {
    ASSERT_NE(got.Items, nullptr) << where;
    expectSchema(*got.Items, items->value, where + "[]");
  }
}

// Walks the tables and the data file in step, so the order of operations is checked along with
// their content. Fields the data file does not supply are expected at their empty values.
TEST(VornSpecs, MatchTheDataFile) {
  const auto& data = testing::moduleData();
  const auto specs = VornSpecs();
  // Both sides are indexed with the same i below, so a different count ends the test here.
  ASSERT_EQ(specs.size(), data.Size());
  for (size_t i = 0; i < specs.size(); ++i) {
    const CommandSpec& s = specs[i];
    const Value& d = data[static_cast<rapidjson::SizeType>(i)];
    const std::string where = text(d, "use");
    EXPECT_EQ(s.Group, text(d, "group")) << where;
    EXPECT_EQ(s.Use, text(d, "use")) << where;
    EXPECT_EQ(s.Short, text(d, "short")) << where;
    EXPECT_EQ(s.OperationID, text(d, "operation_id")) << where;
    EXPECT_EQ(s.Method, text(d, "method")) << where;
    EXPECT_EQ(s.PathTpl, text(d, "path")) << where;

    // Unlike the helpers above, operator[] needs the member to exist. Each operation in the data
    // file must therefore have "params", "body" and "output", and each output a "pagination", even
    // if the value is an empty list or null.
    const Value& params = d["params"];
    ASSERT_EQ(s.Params.size(), params.Size()) << where;
    for (size_t j = 0; j < s.Params.size(); ++j) {
      const ParamSpec& p = s.Params[j];
      const Value& w = params[static_cast<rapidjson::SizeType>(j)];
      const std::string pw = where + " " + text(w, "name");
      EXPECT_EQ(p.Name, text(w, "name")) << pw;
      EXPECT_EQ(p.Flag, text(w, "flag")) << pw;
      EXPECT_EQ(p.In, text(w, "in")) << pw;
      EXPECT_EQ(p.ValueType, text(w, "type")) << pw;
      EXPECT_EQ(p.Help, text(w, "help")) << pw;
      EXPECT_EQ(p.Required, flag(w, "required")) << pw;
      // Defaults are texts in the data file for every value type, so a number is compared as
      // written, not as a parsed value.
      EXPECT_EQ(p.Default, text(w, "default")) << pw;
      EXPECT_EQ(texts(p.Enum), texts(w, "enum")) << pw;
      // This test reads no counterpart for these two from the data file; they must stay at their
      // unset values.
      EXPECT_EQ(p.Format, "") << pw;
      EXPECT_FALSE(p.Deprecated) << pw;
    }

    // A null body stands for an operation without one, and the record must then hold a null
    // pointer rather than an empty body.
    const Value& body = d["body"];
    if (body.IsNull()) {
      EXPECT_EQ(s.RequestBody, nullptr) << where;
    } else {
      ASSERT_NE(s.RequestBody, nullptr) << where;
      EXPECT_EQ(s.RequestBody->Required, flag(body, "required")) << where;
      EXPECT_EQ(s.RequestBody->MediaType, text(body, "media_type")) << where;
      EXPECT_EQ(s.RequestBody->Template, "") << where;
      EXPECT_EQ(s.RequestBody->MergePath, "") << where;
      // In this data a body comes with a schema, even if the schema says nothing about the
      // content.
      ASSERT_NE(s.RequestBody->Schema, nullptr) << where;
      expectSchema(*s.RequestBody->Schema, body["schema"], where + " body");
    }

    const Value& out = d["output"];
    EXPECT_EQ(s.Output.ListPath, text(out, "list_path")) << where;
    EXPECT_EQ(texts(s.Output.DefaultColumns), texts(out, "default_columns")) << where;
    EXPECT_EQ(s.Output.ResponseMediaType, text(out, "response_media_type")) << where;
    // Streaming is not looked up in the data at all: the test expects that no operation has it.
    EXPECT_EQ(s.Output.Streaming, nullptr) << where;
    const Value& pg = out["pagination"];
    if (pg.IsNull()) {
      EXPECT_EQ(s.Output.Pagination, nullptr) << where;
    } else {
      ASSERT_NE(s.Output.Pagination, nullptr) << where;
      EXPECT_EQ(s.Output.Pagination->Strategy, text(pg, "strategy")) << where;
      EXPECT_EQ(s.Output.Pagination->TokenParam, text(pg, "token_param")) << where;
      EXPECT_EQ(s.Output.Pagination->TokenField, text(pg, "token_field")) << where;
      EXPECT_EQ(s.Output.Pagination->LimitParam, text(pg, "limit_param")) << where;
    }

    // Nothing of this build sets the remaining fields.
    EXPECT_TRUE(s.Aliases.empty() && s.Shortcuts.empty() && s.Examples.empty() && s.Notes.empty() &&
                s.Prerequisites.empty() && s.KnownErrors.empty())
        << where;
    EXPECT_TRUE(s.Long.empty() && s.Example.empty() && s.DefaultHostname.empty()) << where;
    EXPECT_EQ(s.Security, nullptr) << where;
    EXPECT_FALSE(s.Hidden || s.Deprecated) << where;
  }
}

// Checks rules that hold across the whole module, and totals that would show operations lost or
// added on both sides at once, which a comparison with the data file cannot see. An intended
// change of the data file means changing the totals here too.
TEST(VornSpecs, ModuleShape) {
  const auto specs = VornSpecs();
  EXPECT_EQ(specs.size(), 65u);
  std::vector<std::string_view> groups;
  size_t bodySchemas = 0, paginated = 0, downloads = 0;
  for (size_t i = 0; i < specs.size(); ++i) {
    const CommandSpec& s = specs[i];
    // Takes down a group only when it differs from the one before. Groups A, A, B give two names,
    // but A, B, A gives three, which the set comparison after the loop then reports.
    if (groups.empty() || groups.back() != s.Group) groups.push_back(s.Group);
    if (i > 0 && specs[i - 1].Group == s.Group) {
      // Strictly less, so two operations of one group cannot share a use either. The first
      // operation of a group has nothing to be compared with.
      EXPECT_LT(specs[i - 1].Use, s.Use) << s.Use;
    }
    if (s.RequestBody && s.RequestBody->Schema) ++bodySchemas;
    if (s.Output.Pagination) ++paginated;
    // Only two media types are accepted: downloads are counted, and everything else has to be
    // JSON.
    if (s.Output.ResponseMediaType == "application/octet-stream") ++downloads;
    else EXPECT_EQ(s.Output.ResponseMediaType, "application/json") << s.Use;
    for (const ParamSpec& p : s.Params) {
      EXPECT_TRUE(p.In == "path" || p.In == "query") << s.Use;
      EXPECT_TRUE(p.ValueType == "string" || p.ValueType == "bool" || p.ValueType == "int64") << s.Use;
      // A path cannot be built with a gap in it, so a path parameter is required, has no default
      // to fall back on, and must have its place in braces in the template.
      if (p.In == "path") {
        EXPECT_TRUE(p.Required && p.Default.empty()) << s.Use << " " << p.Name;
        EXPECT_NE(s.PathTpl.find("{" + std::string(p.Name) + "}"), std::string_view::npos) << s.Use;
      }
    }
  }
  EXPECT_EQ(groups.size(), 15u);
  EXPECT_TRUE(std::is_sorted(groups.begin(), groups.end()));
  // The set drops repeated names, so equal sizes mean that the operations of each group stand
  // together.
  EXPECT_EQ(std::set<std::string_view>(groups.begin(), groups.end()).size(), groups.size());
  EXPECT_EQ(bodySchemas, 25u);
  EXPECT_EQ(paginated, 1u);
  EXPECT_EQ(downloads, 2u);
}

// Help texts end with the parameter's facts: location, requiredness and allowed values.
TEST(VornSpecs, HelpTextsNameLocationRequirednessAndValues) {
  for (const CommandSpec& s : VornSpecs()) {
    for (const ParamSpec& p : s.Params) {
      // Builds the expected ending from the parameter's own fields. A required path parameter
      // gives " (path, required)"; an optional query parameter with the values a and b gives "
      // (query, one of: a, b)".
      std::string facts = " (" + std::string(p.In);
      if (p.Required) facts += ", required";
      for (size_t i = 0; i < p.Enum.size(); ++i) facts += (i ? ", " : ", one of: ") + std::string(p.Enum[i]);
      facts += ")";
      // The size check asks for some text in front of the facts, so a help made of the facts alone
      // fails.
      EXPECT_TRUE(p.Help.ends_with(facts) && p.Help.size() > facts.size()) << s.Use << " " << p.Name << ": " << p.Help;
    }
  }
}

// In a run of capitals, the last one starts a new word when a lower-case letter follows. So
// "JWKCache" splits into jwk and cache, but "MCPs" into mc and ps, "IDs" into i and ds, and
// "OAuth" into o and auth. Users type these names, so the odd ones are fixed here.
TEST(VornSpecs, NamesFollowTheOperationIDs) {
  struct Case {
    std::string_view operationID, use;
  };
  // The irregular splits: runs of capitals, and a capital run followed by a lower-case letter.
  const Case cases[] = {{"listCertsWithIDs", "list-certs-with-i-ds"},
                        {"listMCPs", "list-mc-ps"},
                        {"invalidateJWKCacheForAllAPIs", "invalidate-jwk-cache-for-all-ap-is"},
                        {"createOAuthClient", "create-o-auth-client"}};
  for (const Case& c : cases) {
    // The iterators come from separate calls, which works only because each call gives a view of
    // the same records.
    auto it = std::find_if(VornSpecs().begin(), VornSpecs().end(),
                           [&](const CommandSpec& s) { return s.OperationID == c.operationID; });
    // Has to end the test, since `it` is dereferenced next.
    ASSERT_NE(it, VornSpecs().end()) << c.operationID;
    EXPECT_EQ(it->Use, c.use);
  }
}

// Covers the body schemas that are not a plain object with a few properties: a reference, an empty
// schema, a bare string, and a very wide object.
TEST(VornSpecs, SchemaTreesOfTheSpecialBodies) {
  // The result is dereferenced at once, so the use passed in must exist in the module.
  auto find = [](std::string_view use) -> const CommandSpec& {
    return *std::find_if(VornSpecs().begin(), VornSpecs().end(), [&](const CommandSpec& s) { return s.Use == use; });
  };
  const SchemaSpec* importOAS = find("import-oas").RequestBody->Schema;
  // A schema given by reference holds only the reference; its type is not filled in from the
  // target.
  EXPECT_FALSE(importOAS->Ref.empty());
  EXPECT_TRUE(importOAS->Type.empty());
  const SchemaSpec* createMCP = find("create-mcp").RequestBody->Schema;
  // An empty schema allows any content. It is still a node of its own and not a null pointer.
  EXPECT_TRUE(createMCP->Ref.empty() && createMCP->Type.empty() && createMCP->Properties.empty());
  EXPECT_EQ(find("add-cert").RequestBody->Schema->Type, "string");
  const SchemaSpec* revoke = find("revoke-all-tokens").RequestBody->Schema;
  // The expected order is not alphabetical: required names stay as the data lists them.
  EXPECT_EQ(texts(revoke->Required), (std::vector<std::string>{"client_secret", "client_id"}));
  EXPECT_EQ(find("create-custom-key").RequestBody->Schema->Properties.size(), 40u);
}

// Follows the completion of an id flag from the operation and flag typed to the list operation
// that supplies the values, and to the places in its answer where they are found.
TEST(VornSpecs, IdFlagsFindTheirListOperations) {
  struct Case {
    std::string_view operationID, flag, list, items, id, description;
  };
  // Empty items mean the answer itself is the list, and an empty id means the items are the ids,
  // so there is no description to show either. A dot steps into a nested object: "info.title" is
  // the member title of info.
  const Case cases[] = {
      {"getKey", "key-id", "listKeys", "keys", "", ""},
      {"getOrgKey", "key-id", "listOrgKeys", "keys", "", ""},
      {"getPolicy", "pol-id", "listPolicies", "", "id", "name"},
      {"getApi", "api-id", "listApis", "", "api_id", "name"},
      {"getOASApi", "api-id", "listApisOAS", "", "x-vorn-api-gateway.info.id", "info.title"},
      {"getOAuthClient", "key-name", "listOAuthClients", "", "client_id", "description"},
      {"deleteCerts", "cert-id", "listCerts", "certs", "", ""},
  };
  const TableSource source(VornTables());
  // Turns an operation id into its position, which is also its index in the tables. An unknown id
  // would give the number of records, one past the last valid index, so callers pass only ids that
  // exist.
  auto indexOf = [](std::string_view operationID) {
    return static_cast<std::size_t>(std::find_if(VornSpecs().begin(), VornSpecs().end(), [&](const CommandSpec& s) {
                                      return s.OperationID == operationID;
                                    }) - VornSpecs().begin());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operationID);
    const auto hint = source.idCompletion(indexOf(c.operationID), c.flag);
    ASSERT_TRUE(hint.has_value());
    // List is an index into the same operations, so it is resolved through the records before it
    // is compared.
    EXPECT_EQ(VornSpecs()[hint->List].OperationID, c.list);
    EXPECT_EQ(hint->ItemsPath, c.items);
    EXPECT_EQ(hint->IDField, c.id);
    EXPECT_EQ(hint->DescriptionField, c.description);
  }
  // A flag that names no listed resource, and an id flag of an operation that makes a new one.
  EXPECT_FALSE(source.idCompletion(indexOf("getKey"), "hashed").has_value());
  // The same flag name is completed for getKey, so the lookup has to go by operation and flag
  // together, not by flag alone.
  EXPECT_FALSE(source.idCompletion(indexOf("createCustomKey"), "key-id").has_value());
}

}  // namespace
}  // namespace ferno::generated
