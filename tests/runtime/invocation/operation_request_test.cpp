/*
 * Checks how inputs and a command spec are resolved into a path with query, client headers and a
 * body, with no transport involved. Values pass through the checks for required parameters and
 * enums, then conversion, then the choice of body, and the first failure decides the error text.
 * Most tests therefore compare one string, either a piece of the resolved request or the message
 * the user would see. Parameters are placed by their In field, and the body comes from form
 * fields, a file, assignments, or a template filled by variables.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/operation.h"

namespace ferno::runtime {
namespace {

using http::FormValues;
using http::RawBody;

// Puts success and failure into one string, so a single comparison covers both; "<ok>" stands for
// a request that resolved.
std::string errorOf(const Result<ResolvedOperationRequest>& r) { return r ? std::string("<ok>") : r.error().text(); }

const std::string_view kModes[] = {"detailed", "summary"};

TEST(ValidateRequired, MissingRequiredParameterNamedInQuotes) {
  const ParamSpec params[] = {
      {.Name = "apiID", .Flag = "api-id", .In = "path", .ValueType = "string", .Required = true},
      {.Name = "limit", .Flag = "limit", .In = "query", .ValueType = "int64", .Required = true},
  };
  CommandSpec spec{.Method = "GET", .PathTpl = "/apis/{apiID}", .Params = params};
  OperationInputs in;
  in.Values["apiID"] = std::string("a1");
  EXPECT_EQ(errorOf(resolveOperationRequest(in, spec, {})), R"(required param "limit" missing)");

  // With a set of changed names, only that set decides; the flag name counts as well as the name.
  in.Values["limit"] = int64_t{5};
  // Goes from no set at all to an empty one. From here a value in Values no longer suffices: limit
  // holds 5 and is still reported missing until its name is inserted.
  in.Changed.emplace();
  in.Changed->insert("apiID");
  EXPECT_EQ(errorOf(resolveOperationRequest(in, spec, {})), R"(required param "limit" missing)");
  in.Changed->insert("limit");
  EXPECT_EQ(errorOf(resolveOperationRequest(in, spec, {})), "<ok>");
  in.Changed->erase("apiID");
  // The flag name api-id takes the place of the parameter name apiID just erased, and the result
  // is the same.
  in.Changed->insert("api-id");
  EXPECT_EQ(errorOf(resolveOperationRequest(in, spec, {})), "<ok>");
}

TEST(ValidateRequired, DefaultCountsAsSupplied) {
  const ParamSpec params[] = {
      {.Name = "page", .Flag = "page", .In = "query", .ValueType = "int64", .Required = true, .Default = "1"},
  };
  CommandSpec spec{.Method = "GET", .PathTpl = "/x", .Params = params};
  auto r = resolveOperationRequest({}, spec, {});
  ASSERT_TRUE(r) << errorOf(r);
  // The default does more than satisfy the check: it is sent as if the user had given it.
  EXPECT_EQ(r->path, "/x?page=1");
}

TEST(ValidateEnums, RejectsValueOutsideMembers) {
  // The enum members appear in the message in the order of kModes, and the flag, not the parameter
  // name, is what the user reads.
  const ParamSpec params[] = {{.Name = "mode", .Flag = "mode", .In = "query", .ValueType = "string", .Enum = kModes}};
  CommandSpec spec{.Method = "GET", .PathTpl = "/certs", .Params = params};
  OperationInputs in;
  in.Values["mode"] = std::string("full");
  EXPECT_EQ(errorOf(resolveOperationRequest(in, spec, {})),
            R"(invalid value "full" for --mode: must be one of detailed, summary)");
  in.Values["mode"] = std::string("summary");
  EXPECT_EQ(errorOf(resolveOperationRequest(in, spec, {})), "<ok>");
  in.Values.clear();  // not supplied: not checked
  EXPECT_EQ(errorOf(resolveOperationRequest(in, spec, {})), "<ok>");
}

TEST(ValidateEnums, ListComparesItsFirstElement) {
  const ParamSpec params[] = {{.Name = "mode", .Flag = "mode", .In = "query", .ValueType = "[]string", .Enum = kModes}};
  CommandSpec spec{.Method = "GET", .PathTpl = "/certs", .Params = params};
  OperationInputs in;
  in.Values["mode"] = std::vector<std::string>{"summary", "bogus"};
  EXPECT_EQ(errorOf(resolveOperationRequest(in, spec, {})), "<ok>");
  in.Values["mode"] = std::vector<std::string>{"bogus", "summary"};
  EXPECT_EQ(errorOf(resolveOperationRequest(in, spec, {})),
            R"(invalid value "bogus" for --mode: must be one of detailed, summary)");
}

// Which message the user sees first when several things are wrong.
TEST(ResolveOperationRequest, ValidationOrder) {
  const RequestBody plain{.MediaType = "text/plain"};
  const RequestBody tpl{.Template = R"({"spec":{}})", .MergePath = "spec"};
  const ParamSpec params[] = {
      {.Name = "count", .Flag = "count", .In = "query", .ValueType = "int64"},
      {.Name = "mode", .Flag = "mode", .In = "query", .ValueType = "string", .Enum = kModes},
      {.Name = "id", .Flag = "id", .In = "query", .ValueType = "string", .Required = true},
  };
  // The inputs below break several rules at once. Correcting them one at a time brings out the
  // next message: required parameter, enum, number conversion, and last the body.
  CommandSpec spec{.Method = "POST", .PathTpl = "/x", .Params = params, .RequestBody = &plain};

  OperationInputs in;
  // Text for an int64 parameter is parsed only when the request is built, so this fault stays
  // hidden behind the two checks before it.
  in.Values["count"] = std::string("abc");
  in.Values["mode"] = std::string("full");
  // Assignments need a JSON body, and this spec takes plain text, so this is the last fault to
  // surface.
  in.Sets = {"a=1"};
  EXPECT_EQ(errorOf(resolveOperationRequest(in, spec, {})), R"(required param "id" missing)");
  in.Values["id"] = std::string("i");
  EXPECT_EQ(errorOf(resolveOperationRequest(in, spec, {})),
            R"(invalid value "full" for --mode: must be one of detailed, summary)");
  in.Values["mode"] = std::string("detailed");
  EXPECT_EQ(errorOf(resolveOperationRequest(in, spec, {})), R"(parsing "abc": invalid syntax)");
  in.Values["count"] = std::string("3");
  EXPECT_EQ(errorOf(resolveOperationRequest(in, spec, {})),
            "request body media type text/plain requires --file; --set and --set-str only support JSON request bodies");

  // Body errors come before missing template variables.
  const ParamSpec withVariable[] = {
      {.Name = "name", .Flag = "name", .In = "variable", .ValueType = "string", .Required = true},
  };
  CommandSpec envelope{.Method = "POST", .PathTpl = "/x", .Params = withVariable, .RequestBody = &tpl};
  OperationInputs bad;
  // The required name is missing here too, but the malformed assignment is reported first. Once
  // the assignment is well formed, the missing name shows.
  bad.Sets = {"=1"};
  EXPECT_EQ(errorOf(resolveOperationRequest(bad, envelope, {})), R"(invalid --set "=1" (empty key))");
  bad.Sets = {"other=1"};
  EXPECT_EQ(errorOf(resolveOperationRequest(bad, envelope, {})), "required body field missing: name");
}

TEST(ResolveOperationRequest, PathSegmentsAreEscaped) {
  const ParamSpec params[] = {
      {.Name = "keyID", .Flag = "key-id", .In = "path", .ValueType = "string", .Required = true},
      {.Name = "rest", .Flag = "rest", .In = "path", .ValueType = "string"},
  };
  // The first {keyID} is replaced; the second one and the unsupplied {rest} stay in the path as
  // written, so the expected strings below contain them.
  CommandSpec spec{.Method = "GET", .PathTpl = "/keys/{keyID}/again/{keyID}/{rest}", .Params = params};
  // Characters that may stand in a path segment are kept, the others are escaped byte by byte, so
  // "é" gives %C3%A9. An empty string counts as supplied and leaves an empty segment. A value is
  // treated as a dot segment only when it is exactly "." or "..", so "..." and "..a" pass
  // unchanged.
  const std::pair<std::string, std::string> cases[] = {
      {"a/b c", "/keys/a%2Fb%20c/again/{keyID}/{rest}"},
      {"$&+:=@-_.~Az9", "/keys/$&+:=@-_.~Az9/again/{keyID}/{rest}"},
      {";,?#%\"", "/keys/%3B%2C%3F%23%25%22/again/{keyID}/{rest}"},
      {"\xC3\xA9", "/keys/%C3%A9/again/{keyID}/{rest}"},
      {"", "/keys//again/{keyID}/{rest}"},
      // Dot segments would climb out of the template.
      {".", "/keys/%2E/again/{keyID}/{rest}"},
      {"..", "/keys/%2E%2E/again/{keyID}/{rest}"},
      {"...", "/keys/.../again/{keyID}/{rest}"},
      {"..a", "/keys/..a/again/{keyID}/{rest}"},
  };
  for (const auto& [value, want] : cases) {
    OperationInputs in;
    in.Values["keyID"] = value;
    auto r = resolveOperationRequest(in, spec, {});
    ASSERT_TRUE(r) << errorOf(r);
    EXPECT_EQ(r->path, want) << value;
  }
}

TEST(ResolveOperationRequest, QuerySortedWithDefaultsAndLists) {
  // Covers the ways a parameter reaches the query: a default alone (limit), a default replaced by
  // a value (offset), and neither, which leaves the name out (unset).
  const ParamSpec params[] = {
      {.Name = "zeta", .Flag = "zeta", .In = "query", .ValueType = "string"},
      {.Name = "tags", .Flag = "tags", .In = "query", .ValueType = "[]string"},
      {.Name = "active", .Flag = "active", .In = "query", .ValueType = "bool"},
      {.Name = "limit", .Flag = "limit", .In = "query", .ValueType = "int64", .Default = "10"},
      {.Name = "offset", .Flag = "offset", .In = "query", .ValueType = "int64", .Default = "0"},
      {.Name = "unset", .Flag = "unset", .In = "query", .ValueType = "string"},
      {.Name = "Cookie", .Flag = "cookie", .In = "cookie", .ValueType = "string"},
      {.Name = "ratio", .Flag = "ratio", .In = "query", .ValueType = "float64"},
      {.Name = "ids", .Flag = "ids", .In = "query", .ValueType = "[]int64"},
  };
  CommandSpec spec{.Method = "GET", .PathTpl = "/items", .Params = params};
  OperationInputs in;
  in.Values["zeta"] = std::string("a&b=c d");
  in.Values["tags"] = std::vector<std::string>{"x", "y z"};
  in.Values["active"] = false;
  in.Values["offset"] = int64_t{20};  // changed from its default
  in.Values["Cookie"] = std::string("c");
  in.Values["ratio"] = 1.5;
  in.Values["ids"] = std::vector<int64_t>{1, 2};
  auto r = resolveOperationRequest(in, spec, {});
  ASSERT_TRUE(r) << errorOf(r);
  // Names are sorted by byte, so the capital in Cookie comes first, and that parameter lands in
  // the query like the rest. A list repeats its name for each element in the given order, as in
  // ids=1&ids=2. The "&" and "=" inside zeta are escaped so that they cannot split the pair.
  EXPECT_EQ(r->path, "/items?Cookie=c&active=false&ids=1&ids=2&limit=10&offset=20&ratio=1.5&tags=x&tags=y+z&zeta=a%26b%3Dc+d");
}

TEST(ResolveOperationRequest, NoQueryNoQuestionMark) {
  const ParamSpec params[] = {{.Name = "q", .Flag = "q", .In = "query", .ValueType = "[]string"}};
  CommandSpec spec{.Method = "GET", .PathTpl = "/items", .Params = params};
  OperationInputs in;
  // The list is supplied but has no elements, so it yields no pairs, and without pairs no "?" is
  // added.
  in.Values["q"] = std::vector<std::string>{};
  auto r = resolveOperationRequest(in, spec, {});
  ASSERT_TRUE(r) << errorOf(r);
  EXPECT_EQ(r->path, "/items");
}

TEST(ResolveOperationRequest, HeadersReplaceClientHeadersAndAcceptFollowsTheOperation) {
  const ParamSpec params[] = {
      {.Name = "X-Trace", .Flag = "x-trace", .In = "header", .ValueType = "int64"},
      {.Name = "X-Unset", .Flag = "x-unset", .In = "header", .ValueType = "string"},
  };
  CommandSpec spec{.Method = "GET", .PathTpl = "/x", .Params = params,
                   .Output = {.ResponseMediaType = "application/octet-stream"}};
  http::ClientOptions client;
  // This header must be gone afterwards: the operation's headers take the place of the client's
  // map instead of being merged into it.
  client.Headers["X-Old"] = "dropped";
  client.UserAgent = "vorn";
  OperationInputs in;
  in.Values["X-Trace"] = int64_t{7};
  auto r = resolveOperationRequest(in, spec, client);
  ASSERT_TRUE(r) << errorOf(r);
  // The number 7 is turned into text, and X-Unset has no value and so no entry.
  EXPECT_EQ(r->client.Headers, (std::map<std::string, std::string>{{"X-Trace", "7"}}));
  EXPECT_EQ(r->client.Accept, "application/octet-stream");
  EXPECT_EQ(r->client.UserAgent, "vorn");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(r->body));

  CommandSpec plain{.Method = "GET", .PathTpl = "/x"};
  // This operation names no response media type, so the client's own Accept is kept; in the case
  // above the operation's type decided.
  client.Accept = "text/csv";
  r = resolveOperationRequest({}, plain, client);
  ASSERT_TRUE(r);
  // X-Old is dropped even though this operation declares no header parameters at all.
  EXPECT_TRUE(r->client.Headers.empty());
  EXPECT_EQ(r->client.Accept, "text/csv");
}

TEST(ResolveOperationRequest, FormFieldsMakeTheBody) {
  const RequestBody form{.MediaType = "application/x-www-form-urlencoded"};
  const ParamSpec params[] = {
      {.Name = "grant_type", .Flag = "grant_type", .In = "formData", .ValueType = "string"},
      {.Name = "scope", .Flag = "scope", .In = "formData", .ValueType = "[]string"},
      {.Name = "unused", .Flag = "unused", .In = "formData", .ValueType = "string"},
  };
  CommandSpec spec{.Method = "POST", .PathTpl = "/token", .Params = params, .RequestBody = &form};
  OperationInputs in;
  in.Values["grant_type"] = std::string("client credentials");
  in.Values["scope"] = std::vector<std::string>{"a", "b"};
  // Once form fields make the body, assignments have no effect on it and raise no error either.
  in.Sets = {"ignored=1"};
  auto r = resolveOperationRequest(in, spec, {});
  ASSERT_TRUE(r) << errorOf(r);
  ASSERT_TRUE(std::holds_alternative<FormValues>(r->body));
  // The values are still unescaped here, since encoding happens later. The field without a value
  // is absent, and scope holds the first element of its list.
  EXPECT_EQ(std::get<FormValues>(r->body),
            (FormValues{{"grant_type", {"client credentials"}}, {"scope", {"a"}}}));
  EXPECT_EQ(r->client.Headers.at("Content-Type"), "application/x-www-form-urlencoded");

  // Without a request body the form is still sent; the encoder gives its content type.
  CommandSpec bare{.Method = "POST", .PathTpl = "/token", .Params = params};
  // The inputs are the same; only the spec's request body is missing, and with it the declared
  // media type that would fill the header.
  r = resolveOperationRequest(in, bare, {});
  ASSERT_TRUE(r) << errorOf(r);
  EXPECT_TRUE(std::holds_alternative<FormValues>(r->body));
  EXPECT_FALSE(r->client.Headers.contains("Content-Type"));
}

std::string rawOf(const http::BodyValue& b) {
  if (const auto* raw = std::get_if<RawBody>(&b)) return raw->bytes;
  return std::holds_alternative<std::monostate>(b) ? "<none>" : "<other>";
}

// One combination of declared body, assignments and file, with the body or error it must lead to.
struct BodyCase {
  std::string name;
  // Null for an operation that declares no request body.
  const RequestBody* body;
  std::vector<std::string> sets;
  std::string file;
  // Tells an empty file from no file, since file is "" in both cases.
  bool fileGiven = false;
  std::string want;         // raw bytes, "<none>", or the error
  std::string contentType;  // expected Content-Type header entry, "" for none
};

// Assignments and a file can be combined only when the body is JSON and the file holds an object.
// A file on its own is passed through without being parsed.
TEST(ResolveOperationBody, Choice) {
  static const RequestBody json{.Required = true, .MediaType = "application/json"};
  static const RequestBody optionalJSON{.MediaType = "application/json"};
  static const RequestBody plain{.Required = true, .MediaType = "text/plain"};
  static const RequestBody noType{.Required = true};
  // Recognised as JSON in spite of the leading space, the capitals, the suffix and the parameter,
  // yet sent in the header exactly as written here.
  static const RequestBody patch{.MediaType = " Application/Merge-Patch+JSON; charset=utf-8"};
  // In "sets amend the file" the assignment replaces rate 100 with 200, and the result is encoded
  // anew with sorted members. "file bytes as read" has no assignment and keeps its spaces and
  // newline. A blank file is refused with an assignment, but an empty one without is a valid empty
  // body. An absent body is an error only where the spec says Required, and the wording depends on
  // whether the media type is JSON.
  const BodyCase cases[] = {
      {"no request body ignores sets", nullptr, {"a=1"}, "{}", true, "<none>", ""},
      {"set body", &json, {"a=1"}, "", false, R"({"a":1})", "application/json"},
      {"sets amend the file", &json, {"rate=200"}, R"({"rate":100,"alias":"k","tags":["a"]})", true,
       R"({"alias":"k","rate":200,"tags":["a"]})", "application/json"},
      {"set inside a nested object of the file", &json, {"meta.y=2"}, R"({"meta":{"x":1},"b":true})", true,
       R"({"b":true,"meta":{"x":1,"y":2}})", "application/json"},
      {"file array with set", &json, {"a=1"}, "[1]", true,
       "--file must hold a JSON object to combine with --set or --set-str", ""},
      {"blank file with set", &json, {"a=1"}, " \n", true,
       "--file must hold a JSON object to combine with --set or --set-str", ""},
      {"file that is no JSON with set", &json, {"a=1"}, "alias: k", true,
       "invalid --file JSON: invalid JSON: invalid value at offset 0", ""},
      {"set conflicting with the file", &json, {"alias.x=1"}, R"({"alias":"k"})", true,
       "conflicting --set: alias is not an object", ""},
      {"text file with set", &plain, {"a=1"}, "hello", true,
       "request body media type text/plain requires --file; --set and --set-str only support JSON request bodies", ""},
      {"file bytes as read", &json, {}, " {\"b\": 2}\n", true, " {\"b\": 2}\n", "application/json"},
      {"empty file is an empty body", &json, {}, "", true, "", "application/json"},
      {"required json", &json, {}, "", false, "request body required: pass --file, --set, or --set-str", ""},
      {"required json without type", &noType, {}, "", false, "request body required: pass --file, --set, or --set-str", ""},
      {"optional json absent", &optionalJSON, {}, "", false, "<none>", ""},
      {"text with set", &plain, {"a=1"}, "", false,
       "request body media type text/plain requires --file; --set and --set-str only support JSON request bodies", ""},
      {"text required", &plain, {}, "", false, "request body media type text/plain requires --file", ""},
      {"text file", &plain, {}, "hello", true, "hello", "text/plain"},
      {"json suffix with parameters", &patch, {"a=1"}, "", false, R"({"a":1})",
       " Application/Merge-Patch+JSON; charset=utf-8"},
  };
  for (const auto& c : cases) {
    CommandSpec spec{.Method = "POST", .PathTpl = "/x", .RequestBody = c.body};
    OperationInputs in;
    in.Sets = c.sets;
    in.Body = c.file;
    in.BodyGiven = c.fileGiven;
    auto r = resolveOperationRequest(in, spec, {});
    // The body or the error text, whichever there is, is compared with want, so a case that fails
    // where it should succeed shows its message.
    EXPECT_EQ(r ? rawOf(r->body) : r.error().text(), c.want) << c.name;
    // Headers exist only in a resolved request, so contentType is not compared in the rows that
    // expect an error.
    if (r) {
      auto it = r->client.Headers.find("Content-Type");
      EXPECT_EQ(it == r->client.Headers.end() ? "" : it->second, c.contentType) << c.name;
    }
  }
}

TEST(SupportsJSONBodyBuilder, MediaTypes) {
  // Space around the type, its case and what follows the semicolon make no difference, and a blank
  // type counts as JSON. What remains must be application/json or end in "+json"; merely starting
  // with application/json, as jsonx and json-patch do, is not enough.
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"  ", true},
      {"application/json", true},
      {"APPLICATION/JSON; charset=utf-8", true},
      {"application/problem+json", true},
      {" application/vnd.api+json ;x=y", true},
      {"; charset=utf-8", true},
      {"text/plain", false},
      {"application/x-www-form-urlencoded", false},
      {"application/jsonx", false},
      {"application/json-patch", false},
  };
  for (const auto& [type, want] : cases) EXPECT_EQ(supportsJSONBodyBuilder(type), want) << type;
}

TEST(TemplateVariables, GoIntoTheEnvelopeAndAreRequired) {
  // Variables are merged into spec, where x already stands, and kind stays outside untouched.
  const RequestBody tpl{.MediaType = "application/json", .Template = R"({"kind":"Api","spec":{"x":1}})",
                        .MergePath = "spec"};
  const ParamSpec params[] = {
      {.Name = "name", .Flag = "name", .In = "variable", .ValueType = "string", .Required = true},
      {.Name = "port", .Flag = "port", .In = "variable", .ValueType = "int64"},
  };
  CommandSpec spec{.Method = "POST", .PathTpl = "/apis", .Params = params, .RequestBody = &tpl};

  OperationInputs in;
  // The message speaks of a body field, not a parameter, because with a JSON body the finished
  // body is checked and not the flag.
  EXPECT_EQ(errorOf(resolveOperationRequest(in, spec, {})), "required body field missing: name");
  in.Values["name"] = std::string("web");
  // Given as text, but the int64 type of the parameter makes it the number 8080 in the JSON.
  in.Values["port"] = std::string("8080");
  auto r = resolveOperationRequest(in, spec, {});
  ASSERT_TRUE(r) << errorOf(r);
  EXPECT_EQ(rawOf(r->body), R"({"kind":"Api","spec":{"name":"web","port":8080,"x":1}})");
  EXPECT_EQ(r->client.Headers.at("Content-Type"), "application/json");

  // The required variable may come from --set or --file instead of its flag.
  OperationInputs viaSet;
  viaSet.Sets = {"name=api"};
  EXPECT_EQ(errorOf(resolveOperationRequest(viaSet, spec, {})), "<ok>");
  OperationInputs viaFile;
  viaFile.Body = R"({"name":"api"})";
  viaFile.BodyGiven = true;
  EXPECT_EQ(errorOf(resolveOperationRequest(viaFile, spec, {})), "<ok>");
  // The member is there, but null counts as missing.
  viaFile.Body = R"({"name":null})";
  EXPECT_EQ(errorOf(resolveOperationRequest(viaFile, spec, {})), "required body field missing: name");
}

TEST(TemplateVariables, RequiredFieldsOfAPlainJSONBody) {
  // No template here, so the required name is looked for at the top level of the body that the
  // file supplies.
  const RequestBody json{.MediaType = "application/json"};
  const ParamSpec params[] = {
      {.Name = "name", .Flag = "name", .In = "variable", .ValueType = "string", .Required = true},
  };
  CommandSpec spec{.Method = "POST", .PathTpl = "/apis", .Params = params, .RequestBody = &json};
  // The empty file is a supplied body without the field, so it fails like an object that lacks it.
  // Text that is not JSON cannot be searched for fields and gets an error of its own.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"name":"x"})", "<ok>"},
      {R"({"other":"x"})", "required body field missing: name"},
      {"", "required body field missing: name"},
      {"not json", "validate request body: "},
  };
  for (const auto& [file, want] : cases) {
    OperationInputs in;
    in.Body = file;
    in.BodyGiven = true;
    std::string got = errorOf(resolveOperationRequest(in, spec, {}));
    // A want that ends in ": " is only the start of the message; the parser's own wording follows
    // and is not pinned down here.
    if (want.ends_with(": "))
      EXPECT_TRUE(got.starts_with(want)) << got;
    else
      EXPECT_EQ(got, want) << file;
  }

  // Without a request body a variable is an ordinary required parameter.
  CommandSpec bare{.Method = "POST", .PathTpl = "/apis", .Params = params};
  // The wording changes back to "required param", which shows that the ordinary parameter check
  // caught it and not the body check.
  EXPECT_EQ(errorOf(resolveOperationRequest({}, bare, {})), R"(required param "name" missing)");
}

}  // namespace
}  // namespace ferno::runtime
