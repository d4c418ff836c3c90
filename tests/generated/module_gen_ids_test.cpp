// The generator's checks of the module data and of the ids file against it: data that breaks a rule,
// or a mapping that names something the module lacks, fails the build with a message that says what
// and where.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/testkit/run_command.h"
#include "tests/testkit/temp_dir.h"

namespace ferno::generated {
namespace {

// get-thing and put-thing take a thing id; list-things lists the things of a shelf (its path needs
// the shelf), so only get-thing, which has the shelf too, can complete from it.
constexpr const char* kModule = R"JSON({
  "module": {"name": "Fixture API", "command": "vorn",
             "source": {"backend": "b", "repository": "r", "tag": "t", "commit": "c", "file": "f"}},
  "operations": [
    {"group": "Things", "use": "get-thing", "short": "Get a thing", "operation_id": "getThing", "method": "GET",
     "path": "/shelves/{shelfID}/things/{thingID}",
     "params": [
       {"name": "shelfID", "flag": "shelf-id", "in": "path", "type": "string", "required": true,
        "help": "The shelf. (path, required)"},
       {"name": "thingID", "flag": "thing-id", "in": "path", "type": "string", "required": true,
        "help": "The thing. (path, required)"},
       {"name": "count", "flag": "count", "in": "query", "type": "int64", "help": "How many. (query)"}],
     "output": {}},
    {"group": "Things", "use": "list-things", "short": "List things", "operation_id": "listThings", "method": "GET",
     "path": "/shelves/{shelfID}/things",
     "params": [{"name": "shelfID", "flag": "shelf-id", "in": "path", "type": "string", "required": true,
                 "help": "The shelf. (path, required)"}],
     "output": {"response_schema": {"type": "object", "properties": {"things": {"type": "array", "items": {
       "type": "object", "properties": {"id": {"type": "string"}, "name": {"type": "string"},
                                        "meta": {"type": "object", "properties": {}}}}}}}}},
    {"group": "Things", "use": "put-thing", "short": "Put a thing", "operation_id": "putThing", "method": "PUT",
     "path": "/things/{thingID}",
     "params": [{"name": "thingID", "flag": "thing-id", "in": "path", "type": "string", "required": true,
                 "help": "The thing. (path, required)"}],
     "output": {"response_schema": {"type": "array", "items": {"type": "string"}}}}
  ]
})JSON";

// Binary mode writes the bytes as given, without newline translation. The stream is a temporary
// that closes at the end of the statement, so the text is on disk before the generator starts.
void write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The generator on kModule and an ids file holding `entry` as its only entry.
testkit::RunResult generate(const testkit::TempDir& dir, const std::string& entry) {
  write(dir / "module.json", kModule);
  // The entry is spliced in as raw JSON, so it has to be a complete object. Being the only
  // element, it is entry 0 in the messages.
  write(dir / "ids.json", R"({"ids": [)" + entry + "]}");
  // Both outputs go into the caller's directory, so dir must stay alive until the test has looked
  // at them.
  return testkit::runCommand(VORN_MODULE_GEN, {dir / "module.json", dir / "out.cpp", dir / "out.md", "--ids",
                                               dir / "ids.json", "fixture"});
}

// The good mapping that most failing cases below vary in one place. It is accepted because the
// path of listThings needs shelfID and getThing has a path parameter of that name, so the list can
// be requested with what the user already typed.
TEST(ModuleGenIds, AMappingThatFitsTheModuleIsEmitted) {
  testkit::TempDir dir;
  // "things" is the member of the list answer that holds the array, while "id" and "name" are
  // looked up in the schema of its items, where both are strings.
  const auto result = generate(dir, R"({"param": "thingID", "operations": ["getThing"], "list": "listThings",
                                        "items": "things", "id": "id", "description": "name"})");
  // Without a successful run there is no table to read, so the test stops here and shows what the
  // generator printed.
  ASSERT_EQ(result.exitCode, 0) << result.err;
  std::ifstream in(dir / "out.cpp");
  // The extra parentheses around the first iterator are needed: without them the line would
  // declare a function instead of a string.
  const std::string tables((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // getThing is the first entry of "operations", so its row carries operation index 0. The search
  // ends before the flag's value and so leaves open how the table stores it.
  EXPECT_NE(tables.find("constexpr IdCompletionRow kIdCompletions[] = {\n    {.Operation = 0, .Flag = "),
            std::string::npos)
      << tables;
}

// Each case is one ids entry with the message it must cause. The run has to fail, name the ids
// file and the reason, and write no table.
TEST(ModuleGenIds, AMappingThatNamesWhatTheModuleLacksFailsTheBuild) {
  struct Case {
    std::string entry;
    std::string message;
  };
  // An empty "items" means the answer itself is the list, and an empty "id" means the item itself
  // is the id. So putThing, whose answer is an array of strings, can be refused only for its
  // method, while listThings with empty "items" fails because its answer is an object. With
  // "items" set to "things" and an empty "id", the items are objects and cannot serve as ids.
  const Case cases[] = {
      {R"({"param": "thingId", "operations": ["getThing"], "list": "listThings", "items": "things", "id": "id"})",
       R"(ids entry 0 (thingId): unknown parameter "thingId" of operation "getThing")"},
      {R"({"param": "thingID", "operations": ["getThang"], "list": "listThings", "items": "things", "id": "id"})",
       R"(unknown operation "getThang")"},
      {R"({"param": "thingID", "operations": ["getThing"], "list": "listThangs", "items": "things", "id": "id"})",
       R"(unknown list operation "listThangs")"},
      {R"({"param": "thingID", "operations": ["getThing"], "list": "putThing", "items": "", "id": ""})",
       R"(operation "putThing" is not a list operation: its method is PUT)"},
      {R"({"param": "thingID", "operations": ["getThing"], "list": "getThing", "items": "", "id": ""})",
       R"(operation "getThing" is not a list operation: it has no response schema)"},
      {R"({"param": "thingID", "operations": ["getThing"], "list": "listThings", "items": "", "id": "id"})",
       R"(operation "listThings" is not a list operation: its answer has no list at "")"},
      {R"({"param": "thingID", "operations": ["getThing"], "list": "listThings", "items": "things", "id": "ident"})",
       R"(the items of "listThings" have no field "ident")"},
      {R"({"param": "thingID", "operations": ["getThing"], "list": "listThings", "items": "things", "id": "meta"})",
       R"(the items of "listThings" have a field "meta" that is not a string or integer)"},
      {R"({"param": "thingID", "operations": ["getThing"], "list": "listThings", "items": "things", "id": "",
           "description": "name"})",
       R"(the items of "listThings" are not a string or integer)"},
      {R"({"param": "thingID", "operations": ["getThing"], "list": "listThings", "items": "things", "id": "id",
           "description": "title"})",
       R"(the items of "listThings" have no text field "title")"},
      {R"({"param": "thingID", "operations": ["putThing"], "list": "listThings", "items": "things", "id": "id"})",
       R"(list operation "listThings" needs the path parameter "shelfID", which operation "putThing" lacks)"},
      {R"({"param": "count", "operations": ["getThing"], "list": "listThings", "items": "things", "id": "id"})",
       R"(parameter "count" of operation "getThing" is not text)"},
      {R"({"param": "thingID", "operations": ["getThing", "getThing"], "list": "listThings", "items": "things",
           "id": "id"})",
       R"(parameter "thingID" of "getThing" is completed twice)"},
      {R"({"param": "thingID", "operations": ["getThing"], "list": "listThings", "items": "things[0]", "id": "id"})",
       R"(paths name members only: "things[0]")"},
      {R"({"parm": "thingID"})", R"(ids entry 0: unknown key "parm")"},
  };
  for (const Case& c : cases) {
    // The entry text is added to any failure in this round, since the table's rows carry no names.
    SCOPED_TRACE(c.entry);
    // A new directory for each case keeps the check for a missing out.cpp from being answered by
    // files of an earlier round.
    testkit::TempDir dir;
    const auto result = generate(dir, c.entry);
    EXPECT_EQ(result.exitCode, 1);
    // The prefix must name ids.json and not module.json. It is searched for separately from the
    // message, so a row may give only the last part of the line.
    EXPECT_NE(result.err.find("module_gen: " + (dir / "ids.json") + ": "), std::string::npos) << result.err;
    // The added newline pins the end of the message: a line that goes on after the expected text
    // does not match.
    EXPECT_NE(result.err.find(c.message + "\n"), std::string::npos) << result.err;
    // A refused mapping must not leave a table behind that a later build step could compile.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.cpp"));
  }
}

// Each case damages the good module in one spot, or replaces it whole, and expects exactly one
// line of error. No ids file is passed, so the module data alone decides the result.
TEST(ModuleGenData, DataThatBreaksARuleFailsTheBuild) {
  struct Case {
    std::string from, to;  // kModule with its first `from` replaced by `to`; an empty `from`: `to` alone
    std::string message;
  };
  // Indexes in the messages count from zero: put-thing is operation 2, and "count" is param 2 of
  // get-thing. Only the first match is replaced, so the edits of an empty "output" land in
  // get-thing. "Thing" sorts before "Things", which puts put-thing out of order after list-things.
  // The raw strings use a ~ delimiter because a text such as " (query)" contains a bracket
  // followed by a quote, which would end a plain raw string.
  const Case cases[] = {
      {"", "1", R"~(data: must be an object with "module" and "operations")~"},
      {"", "[]", R"~(data: must be an object with "module" and "operations")~"},
      {R"~("method": "PUT")~", R"~("method": "put")~", R"~(operation 2 (put-thing): method "put" is not an upper-case HTTP method)~"},
      {R"~("use": "put-thing")~", R"~("use": "put-things")~",
       R"~(operation 2 (put-things): use does not follow from operation id "putThing")~"},
      {R"~("group": "Things", "use": "put-thing")~", R"~("group": "Thing", "use": "put-thing")~",
       R"~(operation 2 (put-thing): out of order after "Things" / "list-things")~"},
      {R"~("flag": "count")~", R"~("flag": "cnt")~", R"~(operation 0 (get-thing) param 2: flag "cnt" does not follow from name "count")~"},
      {R"~("help": "How many. (query)")~", R"~("help": "How many.")~",
       R"~(operation 0 (get-thing) param 2: help must be a text followed by " (query)")~"},
      {R"~("type": "int64",)~", R"~("type": "int64", "default": " 5",)~",
       R"~(operation 0 (get-thing) param 2: default is not a decimal integer)~"},
      {R"~("output": {}})~", R"~("output": {}, "outputs": {}})~", R"~(operation 0: unknown key "outputs")~"},
      {R"~("output": {}})~", R"~("output": {"list_path": 1}})~", R"~(operation 0 (get-thing): "list_path" must be a string)~"},
      {R"~("output": {}})~", R"~("output": {"pagination": {}}})~", R"~(operation 0 (get-thing): missing "strategy")~"},
      {R"~("output": {}})~", R"~("output": {"streaming": []}})~", R"~(operation 0 (get-thing) streaming: must be an object)~"},
      {R"~("items": {"type": "string"})~", R"~("items": {"type": "text"})~",
       R"~(operation 2 (put-thing) response schema[]: unknown schema type "text")~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    std::string data = kModule;
    // The empty case needs its own branch: find("") returns 0, and replacing nothing there would
    // put the new text in front of the module instead of in its place. A non-empty `from` must
    // occur in kModule, since replace throws std::out_of_range when find returns npos. A change to
    // kModule therefore cannot quietly turn a case into a run on good data.
    if (c.from.empty()) data = c.to;
    else data.replace(data.find(c.from), c.from.size(), c.to);
    testkit::TempDir dir;
    write(dir / "module.json", data);
    const auto result = testkit::runCommand(VORN_MODULE_GEN, {dir / "module.json", dir / "out.cpp", dir / "out.md"});
    EXPECT_EQ(result.exitCode, 1);
    // The whole error output is compared, not searched, so a second message or any extra text
    // fails the case as well.
    EXPECT_EQ(result.err, "module_gen: " + (dir / "module.json") + ": " + c.message + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.cpp"));
  }
}

}  // namespace
}  // namespace ferno::generated
