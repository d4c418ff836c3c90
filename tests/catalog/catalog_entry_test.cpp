// Catalog entries made from specs: key order, omission and copy rules, the trip through compact
// text and the tables, and catalog order.
#include <gtest/gtest.h>

#include <algorithm>

#include "catalog/catalog_command.h"
#include "catalog/catalog_json_read.h"
#include "catalog/catalog_json_write.h"
#include "catalog/catalog_tables.h"
#include "catalog/sensitive_param.h"

namespace ferno::catalog {
namespace {

// Turns command specs into catalog entries and checks the JSON they produce, then reads entries
// back. The constants below build one richly filled spec, whose indented text must equal
// kFullEntry byte for byte. The same entry then goes through compact text, the decoder and the
// tables, and must come out unchanged. Smaller specs and hand-written texts cover omitted keys,
// defaults and refused input. Decoded entries are compared by writing them again, so a change to
// the reader or the writer usually needs its counterpart. The specs point into these constants,
// which must therefore outlive them.
constexpr std::string_view kService = "Test Service";

// Aliases keep this order in the entry, unlike the shortcut parameters, which are sorted.
constexpr std::string_view kAliases[] = {"new-widget", "mkw"};
// Unordered here; the entry lists them in byte order.
const model::ShortcutParam kPresets[] = {{"widget-kind", "gear"}, {"color", "red"}};
const model::CommandShortcut kShortcuts[] = {{.Use = "mkgear", .Params = kPresets}};
const model::ExampleOutputHints kExampleHints = {.IDPath = "id"};
constexpr std::string_view kFollowUps[] = {"test widgets get-widget --id <id>"};
// Member order and number literals of a body shape are kept as written.
const model::CommandExample kExamples[] = {{.Summary = "Make a gear",
                                            .Command = "test widgets create-widget",
                                            .BodyShape = R"({"size": 1.50, "name": "<gear>", "tags": [1e2]})",
                                            .OutputHints = &kExampleHints,
                                            .FollowUpCommands = kFollowUps}};
const model::SchemaSpec kRefOnly = {.Ref = "https://example.test/schema.json"};
const model::SchemaSpec kStringItems = {.Type = "string"};
// Three shapes of property: a bare reference, an array with an item type, and a schema with
// nothing set, which is still written as an empty object.
const model::SchemaProperty kProperties[] = {
    {"def", kRefOnly}, {"tags", {.Type = "array", .Items = &kStringItems}}, {"x", {}}};
constexpr std::string_view kRequiredProperties[] = {"tags"};
const model::SchemaSpec kBodySchema = {.Type = "object", .Properties = kProperties, .Required = kRequiredProperties};
// The template is carried as a string, so its quotes appear escaped in the entry, whereas an
// example's body shape is embedded as JSON.
const model::RequestBody kBody = {.Required = true,
                                  .MediaType = "application/json",
                                  .Schema = &kBodySchema,
                                  .Template = R"({"widget":{}})",
                                  .MergePath = "widget"};
constexpr std::string_view kKinds[] = {"gear", "spring"};
// The first parameter has a name that differs from its flag, so a mix-up of the two would show.
// client_secret is recognised as sensitive and gains input_modes in the entry, though nothing here
// asks for them. count has no help text, so its help key is left out, while required is written
// even when false.
const model::ParamSpec kParams[] = {
    {.Name = "widgetKind", .Flag = "widget-kind", .In = "query", .ValueType = "string", .Help = "Kind. (query)",
     .Required = true, .Default = "gear", .Enum = kKinds},
    {.Name = "client_secret", .Flag = "client_secret", .In = "query", .ValueType = "string", .Help = "Secret."},
    {.Name = "count", .Flag = "count", .In = "query", .ValueType = "int64", .Format = "int64", .Deprecated = true},
};
const model::PaginationHint kPagination = {.Strategy = "cursor", .TokenParam = "after", .TokenField = "next",
                                           .LimitParam = "limit"};
const model::StreamingHint kStreaming = {.Strategy = "sse"};
constexpr std::string_view kColumns[] = {"id", "name"};
constexpr std::string_view kScopes[] = {"widgets:write"};
// A public command does not require credentials, but its scopes are still listed.
const model::SecurityHint kPublic = {.Public = true, .Scopes = kScopes};
constexpr std::string_view kNotes[] = {"Beware & be kind"};
constexpr std::string_view kPrerequisites[] = {"Log in first"};
// A status of 0 means there is no number to give: the second error is written with its cause
// alone.
const model::KnownError kKnownErrors[] = {{409, "Conflict"}, {0, "Unknown"}};

// Members not named here keep their defaults; Hidden, for one, is expected as false in the entry.
const model::CommandSpec kFullSpec = {
    .Group = "Widgets",
    .Use = "create-widget",
    .Aliases = kAliases,
    .Shortcuts = kShortcuts,
    .Short = "Create a widget",
    .Long = "Creates a widget.",
    .Example = "test widgets create-widget --widget-kind gear",
    .Examples = kExamples,
    .OperationID = "createWidget",
    .Deprecated = true,
    .Method = "POST",
    .PathTpl = "/widgets",
    .DefaultHostname = "api.example.test",
    .Params = kParams,
    .RequestBody = &kBody,
    .Output = {.ListPath = "items", .DefaultColumns = kColumns, .ResponseMediaType = "application/json",
               .Pagination = &kPagination, .Streaming = &kStreaming},
    .Security = &kPublic,
    .Notes = kNotes,
    .Prerequisites = kPrerequisites,
    .KnownErrors = kKnownErrors,
};

constexpr std::string_view kFullEntry = R"json({
  "kind": "operation",
  "path": [],
  "service": "Test Service",
  "group": "Widgets",
  "use": "create-widget",
  "aliases": [
    "new-widget",
    "mkw"
  ],
  "shortcuts": [
    {
      "use": "mkgear",
      "params": {
        "color": "red",
        "widget-kind": "gear"
      }
    }
  ],
  "summary": "Create a widget",
  "description": "Creates a widget.",
  "example": "test widgets create-widget --widget-kind gear",
  "examples": [
    {
      "summary": "Make a gear",
      "command": "test widgets create-widget",
      "body_shape": {
        "size": 1.50,
        "name": "\u003cgear\u003e",
        "tags": [
          1e2
        ]
      },
      "output_hints": {
        "id_path": "id"
      },
      "follow_up_commands": [
        "test widgets get-widget --id \u003cid\u003e"
      ]
    }
  ],
  "operation_id": "createWidget",
  "http": {
    "method": "POST",
    "path_template": "/widgets",
    "default_hostname": "api.example.test"
  },
  "auth": {
    "required": false,
    "scopes": [
      "widgets:write"
    ]
  },
  "body": {
    "required": true,
    "media_type": "application/json",
    "schema": {
      "type": "object",
      "properties": {
        "def": {
          "ref": "https://example.test/schema.json"
        },
        "tags": {
          "type": "array",
          "items": {
            "type": "string"
          }
        },
        "x": {}
      },
      "required": [
        "tags"
      ]
    },
    "template": "{\"widget\":{}}",
    "merge_path": "widget"
  },
  "flags": [
    {
      "name": "widgetKind",
      "flag": "widget-kind",
      "location": "query",
      "type": "string",
      "required": true,
      "default": "gear",
      "enum": [
        "gear",
        "spring"
      ],
      "deprecated": false,
      "help": "Kind. (query)"
    },
    {
      "name": "client_secret",
      "flag": "client_secret",
      "location": "query",
      "type": "string",
      "required": false,
      "input_modes": [
        "flag",
        "env",
        "file",
        "stdin"
      ],
      "deprecated": false,
      "help": "Secret."
    },
    {
      "name": "count",
      "flag": "count",
      "location": "query",
      "type": "int64",
      "required": false,
      "format": "int64",
      "deprecated": true
    }
  ],
  "output": {
    "list_path": "items",
    "default_columns": [
      "id",
      "name"
    ],
    "response_media_type": "application/json",
    "pagination": {
      "strategy": "cursor",
      "token_param": "after",
      "token_field": "next",
      "limit_param": "limit"
    },
    "streaming": {
      "strategy": "sse"
    }
  },
  "hidden": false,
  "deprecated": true,
  "notes": [
    "Beware \u0026 be kind"
  ],
  "prerequisites": [
    "Log in first"
  ],
  "known_errors": [
    {
      "status": 409,
      "cause": "Conflict"
    },
    {
      "cause": "Unknown"
    }
  ]
}
)json";

// Uses EXPECT because ASSERT returns without a value and so cannot be used in a function that
// returns a string.
std::string indented(const CatalogCommand& entry) {
  JsonWriter w(JsonStyle::Indented);
  EXPECT_TRUE(writeCatalogCommand(w, entry));
  w.newline();
  return w.take();
}

TEST(CatalogEntry, EveryFieldInOrderWithMapsSortedAndBodyShapeEmbeddedAsWritten) {
  // The empty path given here appears in kFullEntry as an empty array: path is written even when
  // it has no parts.
  EXPECT_EQ(indented(catalogCommand(kService, {}, kFullSpec)), kFullEntry);
}

TEST(CatalogEntry, SurvivesItsCompactTextAndTheTablesUnchanged) {
  const CatalogCommand made = catalogCommand(kService, {"widgets", "create-widget"}, kFullSpec);
  auto text = compactCatalogCommand(made);
  ASSERT_TRUE(text);
  // A line break inside a string would be escaped, so a raw one could only come from the layout.
  EXPECT_EQ(text->find('\n'), std::string::npos) << "the text is compact";
  EXPECT_NE(text->find(R"("body_shape":{"size":1.50,"name":"\u003cgear\u003e","tags":[1e2]})"), std::string::npos)
      << *text;
  auto decoded = decodeCatalogCommand(*text);
  ASSERT_TRUE(decoded);
  // The second text must equal the first, which shows that decoding lost, added and reordered
  // nothing that is written. A failed write becomes an empty string and so a mismatch.
  EXPECT_EQ(compactCatalogCommand(*decoded).value_or(""), *text);

  auto tables = makeCatalogTables({made});
  ASSERT_TRUE(tables);
  auto entry = tables->tables().entry(0);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->Path, (std::vector<std::string>{"widgets", "create-widget"}));
  // kFullEntry was written for an entry without a path. The path has been checked just above, so
  // it is cleared to compare everything else with the same text.
  entry->Path.clear();
  EXPECT_EQ(indented(*entry), kFullEntry);
}

// Empty lists and texts vanish, except for path and flags, which stay as empty arrays, and output,
// which stays as an empty object. With no security record the entry requires credentials.
TEST(CatalogEntry, BareSpecKeepsOnlyTheAlwaysWrittenKeys) {
  const model::CommandSpec bare = {.Group = "G", .Use = "ping", .Method = "GET", .PathTpl = "/ping"};
  auto text = compactCatalogCommand(catalogCommand(kService, {"g", "ping"}, bare));
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            R"({"kind":"operation","path":["g","ping"],"service":"Test Service","group":"G","use":"ping",)"
            R"("http":{"method":"GET","path_template":"/ping"},"auth":{"required":true},"flags":[],"output":{},)"
            R"("hidden":false,"deprecated":false})");
}

// Example is kept as it is and also repeated as a structured example that holds only a command, so
// readers of either key find it.
TEST(CatalogEntry, LoneExampleTextBecomesOneStructuredExample) {
  const model::CommandSpec spec = {.Use = "ping", .Example = "test ping", .Method = "GET", .PathTpl = "/ping"};
  const CatalogCommand entry = catalogCommand(kService, {}, spec);
  EXPECT_EQ(entry.Example, "test ping");
  ASSERT_EQ(entry.Examples.size(), 1u);
  JsonWriter w(JsonStyle::Compact);
  ASSERT_TRUE(writeCatalogCommand(w, entry));
  EXPECT_NE(w.str().find(R"("example":"test ping","examples":[{"command":"test ping"}])"), std::string::npos) << w.str();
}

TEST(CatalogEntry, PrivateSecurityKeepsCredentialsRequiredAndListsScopes) {
  // Public is false, so having a security record must not by itself lift the need for credentials.
  const model::SecurityHint scoped = {.Public = false, .Scopes = kScopes};
  const model::CommandSpec spec = {.Use = "ping", .Method = "GET", .PathTpl = "/ping", .Security = &scoped};
  const CatalogCommand entry = catalogCommand(kService, {}, spec);
  EXPECT_TRUE(entry.Auth.Required);
  EXPECT_EQ(entry.Auth.Scopes, (std::vector<std::string>{"widgets:write"}));
}

TEST(CatalogEntry, InvalidBodyShapeCannotBeWritten) {
  const model::CommandExample broken[] = {{.Command = "x", .BodyShape = "{not json"}};
  const model::CommandSpec spec = {.Use = "ping", .Examples = broken, .Method = "GET", .PathTpl = "/ping"};
  // Building the entry does not check the shape; the broken text is refused when the entry is
  // written, and so when tables are made from it.
  const CatalogCommand entry = catalogCommand(kService, {"g", "ping"}, spec);
  EXPECT_FALSE(compactCatalogCommand(entry));
  EXPECT_FALSE(makeCatalogTables({entry}));
}

TEST(CatalogEntry, UnreadableTextsGiveNoEntry) {
  // Values of the wrong type are refused at any depth, not converted: "yes" is no boolean and 1.5
  // is no status. A null inside a list or map of records is refused too, although a null member of
  // the entry itself counts as missing. A second value after the first also spoils the text.
  for (std::string_view text : {"", "{", "[]", R"({"kind":1})", R"({"flags":[{"required":"yes"}]})", "{} {}",
                                 R"({"path":["a",1]})", R"({"http":"x"})", R"({"auth":{"required":"yes"}})",
                                 R"({"examples":[null]})", R"({"examples":[{"output_hints":[]}]})",
                                 R"({"shortcuts":[{"params":{"a":1}}]})", R"({"body":{"schema":{"items":1}}})",
                                 R"({"body":{"schema":{"properties":{"a":null}}}})", R"({"known_errors":[{"status":1.5}]})",
                                 R"({"output":{"streaming":[]}})", R"({"workflow":{"steps":[{"http":1}]}})"}) {
    // Names the text in a failure message, which the bare check below would not do.
    SCOPED_TRACE(text);
    EXPECT_FALSE(decodeCatalogCommand(text));
  }
}

TEST(CatalogEntry, PathOrderPutsPrefixFirstAndComparesBytes) {
  // Paths are compared part by part, so {"a"} comes before {"a", "a"}. Parts are compared by byte:
  // "B" is 0x42 and sorts before "a", 0x61, and "a" comes before the longer "a-b".
  std::vector<std::vector<std::string>> paths = {{"b"}, {"a", "b"}, {"a"}, {"B"}, {"a", "a-b"}, {"a", "a"}};
  std::sort(paths.begin(), paths.end(), pathLess);
  EXPECT_EQ(paths, (std::vector<std::vector<std::string>>{{"B"}, {"a"}, {"a", "a"}, {"a", "a-b"}, {"a", "b"}, {"b"}}));
}

// The members every entry has, as an entry decoded from {} writes them.
#define ZERO_HEAD R"({"kind":"","path":[],"service":"","group":"","use":"",)"
// These are macros and not constants because adjacent string literals join at compile time, which
// lets each case replace one section between the head and the tail.
#define ZERO_HTTP R"("http":{"method":"","path_template":""},)"
#define ZERO_TAIL R"("flags":[],"output":{},"hidden":false,"deprecated":false})"

TEST(CatalogEntry, DecodedTextsWriteBackAsTheWriterWouldWriteThem) {
  struct Case {
    std::string_view text;
    std::string_view written;  // empty: the text itself
  };
  // Where the second text is empty, the first is already in the writer's form and must come back
  // byte for byte. Note the auth default: {} decodes to required false, while a bare spec gives
  // true, since that default is set when an entry is made from a spec and not by the decoder.
  const Case cases[] = {
      // Missing and null members keep their zero values; an absent auth record does not require credentials.
      {"{}", ZERO_HEAD ZERO_HTTP R"("auth":{"required":false},)" ZERO_TAIL},
      {R"({"kind":null,"aliases":null,"workflow":null,"auth":null,"body":null,"output":null,"hidden":null})",
       ZERO_HEAD ZERO_HTTP R"("auth":{"required":false},)" ZERO_TAIL},
      {R"({"auth":{"scopes":["s"]},"extra":[1,{}]})", ZERO_HEAD ZERO_HTTP R"("auth":{"required":false,"scopes":["s"]},)" ZERO_TAIL},
      // Of repeated keys the last counts, whatever the earlier ones held.
      {R"({"use":1,"use":"b","hidden":true,"hidden":false})",
       R"({"kind":"","path":[],"service":"","group":"","use":"b",)" ZERO_HTTP R"("auth":{"required":false},)" ZERO_TAIL},
      // Records present but empty stay present.
      {ZERO_HEAD R"("examples":[{"output_hints":{}}],)" ZERO_HTTP R"("workflow":{"dsl":"","steps":[]},)"
                 R"("auth":{"required":true},"body":{"required":false},"flags":[],)"
                 R"("output":{"pagination":{"strategy":""},"streaming":{"strategy":""}},"hidden":false,"deprecated":false})",
       ""},
      // Each example keeps its own body shape, as written.
      {ZERO_HEAD R"("examples":[{"command":"a"},{"body_shape":{"z":1.50,"a":[]}},{"body_shape":[true]}],)" ZERO_HTTP
                 R"("auth":{"required":true},)" ZERO_TAIL,
       ""},
      {ZERO_HEAD R"("examples":[{"command":"a"},{"body_shape" : [ 2 ] }],)" ZERO_HTTP R"("auth":{"required":true},)" ZERO_TAIL,
       ZERO_HEAD R"("examples":[{"command":"a"},{"body_shape":[2]}],)" ZERO_HTTP R"("auth":{"required":true},)" ZERO_TAIL},
      // Maps come back in byte order of their keys, the last of a repeated key winning.
      {ZERO_HEAD R"("shortcuts":[{"use":"s","params":{"z":"1","a":"2","z":"3"}}],)" ZERO_HTTP
                 R"("auth":{"required":true},"body":{"required":true,"schema":{"properties":{"b":{},"a":{"items":{"type":"t"}}},"required":["a"]}},)" ZERO_TAIL,
       ZERO_HEAD R"("shortcuts":[{"use":"s","params":{"a":"2","z":"3"}}],)" ZERO_HTTP
                 R"("auth":{"required":true},"body":{"required":true,"schema":{"properties":{"a":{"items":{"type":"t"}},"b":{}},"required":["a"]}},)" ZERO_TAIL},
      // A zero status is left out.
      {ZERO_HEAD ZERO_HTTP R"("auth":{"required":true},)"
                 R"("flags":[],"output":{},"hidden":false,"deprecated":false,"known_errors":[{"status":0,"cause":"c"},{"status":404}]})",
       ZERO_HEAD ZERO_HTTP R"("auth":{"required":true},)"
                 R"("flags":[],"output":{},"hidden":false,"deprecated":false,"known_errors":[{"cause":"c"},{"status":404}]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto decoded = decodeCatalogCommand(c.text);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(compactCatalogCommand(*decoded).value_or("(fails)"), c.written.empty() ? c.text : c.written);
  }
}

#undef ZERO_HEAD
#undef ZERO_HTTP
#undef ZERO_TAIL

TEST(CatalogEntry, WorkflowEntriesRoundTrip) {
  // Filled in by hand, not made from a command spec. Its auth record and other members stay at
  // their defaults, and only the workflow part of the text is compared literally.
  CatalogCommand entry;
  entry.Kind = kKindWorkflow;
  entry.Path = {"flows", "onboard"};
  entry.Use = "onboard";
  // The second step has no operation id, and both steps have an empty third HTTP value; these
  // leave no keys in the text. output_from is written between dsl and steps.
  entry.Workflow = CatalogWorkflow{std::string(kWorkflowDSL), "create",
                                   {{"create", "createApi", {"POST", "/apis", ""}}, {"wait", "", {"GET", "/apis/{id}", ""}}}};
  auto text = compactCatalogCommand(entry);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find(R"("workflow":{"dsl":"ferno.workflow.v1","output_from":"create","steps":[)"
                       R"({"id":"create","operation_id":"createApi","http":{"method":"POST","path_template":"/apis"}},)"
                       R"({"id":"wait","http":{"method":"GET","path_template":"/apis/{id}"}}]})"),
            std::string::npos)
      << *text;
  auto decoded = decodeCatalogCommand(*text);
  ASSERT_TRUE(decoded);
  // Comparing the whole text also covers the members that the search above leaves out.
  EXPECT_EQ(compactCatalogCommand(*decoded).value_or(""), *text);
}

TEST(SensitiveParam, SecretsByFormatWordOrToken) {
  struct Case {
    std::string_view name, flag, type, format;
    bool sensitive;
  };
  // Only string parameters can be sensitive, so an int64 named password is not. The format is
  // compared without regard to case: pin counts because of "PassWord", not because of its name.
  // token alone matches, but token_type_hint does not, so containing the word is not enough, and
  // key-id shows the same for key.
  const Case cases[] = {
      {"client_secret", "client_secret", "string", "", true},
      {"apiKey", "api-key", "string", "", true},
      {"db-password", "db-password", "string", "", true},
      {"token", "token", "string", "", true},
      {"pin", "pin", "string", "PassWord", true},
      {"x-Refresh.Token", "x", "string", "", true},
      {"token_type_hint", "token-type-hint", "string", "", false},
      {"key-id", "key-id", "string", "", false},
      {"password", "password", "int64", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The parameter only views the texts in the case table, which lives until the loop is done.
    const model::ParamSpec param = {.Name = c.name, .Flag = c.flag, .ValueType = c.type, .Format = c.format};
    EXPECT_EQ(isSensitiveStringParam(param), c.sensitive);
  }
  // Names are reduced to lower case with separators dropped, so API_Key, api-key and apiKey all
  // compare as apikey.
  EXPECT_EQ(sensitiveNameKey("API_Key"), "apikey");
  EXPECT_EQ(sensitiveNameKey("x-Refresh.Token"), "xrefreshtoken");
  // The letter outside ASCII is dropped, not converted, which leaves "ber" and "key" joined.
  EXPECT_EQ(sensitiveNameKey("Über-Key"), "berkey");
}

}  // namespace
}  // namespace ferno::catalog
