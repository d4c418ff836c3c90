/*
 * Checks how key=value entries, JSON files and templates are turned into JSON request bodies.
 * inferValue gives a --set text its JSON type, parseSet splits an entry, and the build functions
 * write entries into one object, --set first, then --set-json, then --set-str. buildBodyOnFile
 * starts from the file's object, while buildEnvelopeBody starts from a template and works below a
 * merge path. ReadBody supplies raw bytes from a file or standard input. Most tables hold one
 * expected string per case, which is either the body or the error text.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/body_builder.h"
#include "runtime/body_json.h"
#include "support/in_stream.h"
#include "tests/testkit/zero_stream.h"

namespace ferno::runtime {
namespace {

enum class Kind { Null, Bool, Array, Int, Float, Text };

// RapidJSON reports IsDouble just for numbers stored as doubles, so 42 and 1e3 are told apart.
// Whatever is left counts as Int, objects included, so a case that yields an object would need its
// own kind.
Kind kindOf(const rapidjson::Value& v) {
  if (v.IsNull()) return Kind::Null;
  if (v.IsBool()) return Kind::Bool;
  if (v.IsArray()) return Kind::Array;
  if (v.IsString()) return Kind::Text;
  if (v.IsDouble()) return Kind::Float;
  return Kind::Int;
}

// Kind and encoding are checked separately because the encoding can hide the type: 1e3 is a Float,
// yet it is written as 1000, just as an integer would be.
struct InferCase {
  std::string text;
  Kind kind;
  std::string encoded;
};

// Decimal integers that fit in 64 signed bits stay integers. 9007199254740993 is 2^53 + 1, which a
// double cannot hold, so its exact output shows that it did not pass through one.
// 9223372036854775808 is one above the signed maximum and becomes a double, written as
// 9223372036854776000.
TEST(InferValue, Table) {
  // Range errors differ by direction: 1e-400 underflows to the number 0, but 1e400 overflows and
  // stays text. Hexadecimal needs a binary exponent: 0x1p-2 is 1 times 2^-2, or 0.25, and 0X1.8P1
  // is 1.5 times 2, or 3, while 0x10 is text. Words match in lower case, so True and NULL are text
  // too.
  const InferCase cases[] = {
      {"null", Kind::Null, "null"},
      {"true", Kind::Bool, "true"},
      {"false", Kind::Bool, "false"},
      {"[]", Kind::Array, "[]"},
      {"42", Kind::Int, "42"},
      {"-7", Kind::Int, "-7"},
      {"+5", Kind::Int, "5"},
      {"007", Kind::Int, "7"},
      {"9007199254740993", Kind::Int, "9007199254740993"},
      {"9223372036854775807", Kind::Int, "9223372036854775807"},
      {"-9223372036854775808", Kind::Int, "-9223372036854775808"},
      {"9223372036854775808", Kind::Float, "9223372036854776000"},
      {"1e3", Kind::Float, "1000"},
      {"0.5", Kind::Float, "0.5"},
      {".5", Kind::Float, "0.5"},
      {"5.", Kind::Float, "5"},
      {"-2.5E-1", Kind::Float, "-0.25"},
      {"1e21", Kind::Float, "1e+21"},
      {"0x1p-2", Kind::Float, "0.25"},
      {"0X1.8P1", Kind::Float, "3"},
      {"1e-400", Kind::Float, "0"},
      {"1e400", Kind::Text, "\"1e400\""},
      {"0x10", Kind::Text, "\"0x10\""},
      {"1_000", Kind::Text, "\"1_000\""},
      {"1e", Kind::Text, "\"1e\""},
      {"-", Kind::Text, "\"-\""},
      {".", Kind::Text, "\".\""},
      {" 1", Kind::Text, "\" 1\""},
      {"True", Kind::Text, "\"True\""},
      {"NULL", Kind::Text, "\"NULL\""},
      {"{}", Kind::Text, "\"{}\""},
      {"[1]", Kind::Text, "\"[1]\""},
      {"", Kind::Text, "\"\""},
      {"infin", Kind::Text, "\"infin\""},
      {"+nan", Kind::Text, "\"+nan\""},
      {"a<b", Kind::Text, "\"a\\u003cb\""},
  };
  for (const auto& c : cases) {
    // The document is declared before the value so that its allocator, which may hold the value's
    // text, is destroyed after it.
    rapidjson::Document doc;
    rapidjson::Value v = inferValue(c.text, doc.GetAllocator());
    EXPECT_EQ(kindOf(v), c.kind) << c.text;
    auto encoded = encodeBodyJSON(v);
    ASSERT_TRUE(encoded) << c.text;
    EXPECT_EQ(*encoded, c.encoded) << c.text;
  }
}

TEST(InferValue, NonFiniteWordsAreFloatsThatCannotBeEncoded) {
  // These words match in any of the listed letter cases, and the message uses one spelling for
  // each: "+infinity" is reported as +Inf. A signed nan is not among them; the table above keeps
  // "+nan" as text.
  const std::pair<std::string, std::string> cases[] = {
      {"NaN", "unsupported value: NaN"},   {"nan", "unsupported value: NaN"},
      {"Inf", "unsupported value: +Inf"},  {"+infinity", "unsupported value: +Inf"},
      {"-INF", "unsupported value: -Inf"}, {"-Infinity", "unsupported value: -Inf"},
  };
  for (const auto& [text, message] : cases) {
    rapidjson::Document doc;
    rapidjson::Value v = inferValue(text, doc.GetAllocator());
    ASSERT_TRUE(v.IsDouble()) << text;
    EXPECT_FALSE(std::isfinite(v.GetDouble())) << text;
    // Inference itself succeeds here. The failure comes when the finished body is encoded, so the
    // message speaks of the value and does not name the key x.
    auto body = buildBodyFromSet({"x=" + text}, {});
    ASSERT_FALSE(body) << text;
    EXPECT_EQ(body.error().text(), message);
  }
}

TEST(ParseSet, SplitsAtTheFirstEquals) {
  // Later equals signs belong to the value, so "a.b=c=d" gives c=d. The key comes back undivided,
  // dots included; it is split into a path when the body is built.
  auto e = parseSet("a.b=c=d", "--set");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->key, "a.b");
  EXPECT_EQ(e->value, "c=d");
  // An empty value is valid, unlike an empty key, so "note=" is accepted and "=5" is refused.
  e = parseSet("note=", "--set");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->value, "");
}

TEST(ParseSet, Errors) {
  const struct {
    // The flag is passed in just to be named in the message. The two errors depend on the equals
    // sign: "" has none and gets "expected key=value", while "=" has one and is refused for its
    // empty key.
    std::string entry, flag, message;
  } cases[] = {
      {"=5", "--set", R"(invalid --set "=5" (empty key))"},
      {"name", "--set", R"(invalid --set "name" (expected key=value))"},
      {"", "--set-str", R"(invalid --set-str "" (expected key=value))"},
      {"=", "--set-str", R"(invalid --set-str "=" (empty key))"},
  };
  for (const auto& c : cases) {
    auto e = parseSet(c.entry, c.flag);
    ASSERT_FALSE(e) << c.entry;
    EXPECT_EQ(e.error().text(), c.message);
  }
}

struct BuildCase {
  std::string name;
  std::vector<std::string> sets, setStrs;
  std::string want;  // body, or error text
};

TEST(BuildBodyFromSet, Table) {
  // Entries are applied in turn and the first failure ends the build. In the last case a=1 stores
  // a number, a.b=2 then needs an object at a and fails, and the bad entry =x is not reported.
  // Output members are sorted by key, so name precedes replicas whatever the order of the entries.
  const BuildCase cases[] = {
      {"members in key order", {"spec.replicas=3", "spec.name=web"}, {}, R"({"spec":{"name":"web","replicas":3}})"},
      {"capitalised True stays text", {"flag=True"}, {}, R"({"flag":"True"})"},
      {"set-str keeps text", {}, {"count=5"}, R"({"count":"5"})"},
      {"empty value", {"note="}, {}, R"({"note":""})"},
      {"set-str wins over set", {"a=1"}, {"a=x"}, R"({"a":"x"})"},
      {"set-str applied after set whatever the order", {"a.b=1"}, {"a.c=2"}, R"({"a":{"b":1,"c":"2"}})"},
      {"html characters escaped", {"html=<b>&"}, {}, R"({"html":"\u003cb\u003e\u0026"})"},
      {"no entries", {}, {}, "{}"},
      {"empty key", {"=5"}, {}, R"(invalid --set "=5" (empty key))"},
      {"no equals", {"name"}, {}, R"(invalid --set "name" (expected key=value))"},
      {"set-str message", {}, {"name"}, R"(invalid --set-str "name" (expected key=value))"},
      {"first error ends", {"a=1", "a.b=2", "=x"}, {}, "conflicting --set: a is not an object"},
  };
  for (const auto& c : cases) {
    auto body = buildBodyFromSet(c.sets, c.setStrs);
    // When a case fails unexpectedly, its error text appears as the difference from the wanted
    // body.
    EXPECT_EQ(body ? *body : body.error().text(), c.want) << c.name;
  }
}

// --set-json values are whole JSON documents, applied after every --set and before every --set-str.
TEST(BuildBodyFromSet, SetJsonEntries) {
  struct Case {
    std::string name;
    std::vector<std::string> sets, setStrs, setJSONs;
    std::string want;  // body, or error text
  };
  // Writing index 1 of a new array fills index 0 with null, giving [null,true]. Numbers are
  // decoded and written again, so 1.50 becomes 1.5. A later entry may replace a whole value, as
  // a=[1] does to the 1 from --set, but it cannot go through a number: a.b=2 after a=1 is a
  // conflict.
  const Case cases[] = {
      {"array", {}, {}, {R"(tags=["a","b"])"}, R"({"tags":["a","b"]})"},
      {"object, string and number", {}, {}, {R"(m={"x":1})", R"(s="007")", "n=1.50"}, R"({"m":{"x":1},"n":1.5,"s":"007"})"},
      {"nested path and index", {}, {}, {"a.b[1]=true"}, R"({"a":{"b":[null,true]}})"},
      {"after --set whatever the order", {"a=1"}, {}, {"a=[1]"}, R"({"a":[1]})"},
      {"before --set-str", {}, {"a=text"}, {"a={}"}, R"({"a":"text"})"},
      {"into an object --set made", {"a.b=1"}, {}, {R"(a.c={"d":2})"}, R"({"a":{"b":1,"c":{"d":2}}})"},
      {"not JSON", {}, {}, {"tags=[a"}, R"(invalid --set-json "tags=[a": )"},
      {"empty value", {}, {}, {"tags="}, R"(invalid --set-json "tags=": )"},
      {"two documents", {}, {}, {"n=1 2"}, R"(invalid --set-json "n=1 2": )"},
      {"no equals", {}, {}, {"tags"}, R"(invalid --set-json "tags" (expected key=value))"},
      {"empty key", {}, {}, {"=[]"}, R"(invalid --set-json "=[]" (empty key))"},
      {"conflict", {"a=1"}, {}, {"a.b=2"}, "conflicting --set: a is not an object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto body = buildBodyFromSet(c.sets, c.setStrs, c.setJSONs);
    const std::string got = body ? *body : body.error().text();
    // A wanted string ending in ": " marks a prefix. The parser's own detail follows it and is
    // left open, so an exact expectation must not end that way.
    if (c.want.ends_with(": ")) EXPECT_TRUE(got.starts_with(c.want + "invalid JSON: ")) << got;
    else EXPECT_EQ(got, c.want);
  }
  // An entry replaces the array at its path and does not append to it: ["x"] becomes ["a","b"],
  // while keep is untouched.
  auto onFile = buildBodyOnFile(R"({"tags":["x"],"keep":1})", {}, {}, {R"(tags=["a","b"])"});
  ASSERT_TRUE(onFile) << onFile.error().text();
  EXPECT_EQ(*onFile, R"({"keep":1,"tags":["a","b"]})");
  // The empty text with false means that no file was given, so the template's own spec stays and
  // ports is added beside keep.
  auto envelope = buildEnvelopeBody(R"({"kind":"K","spec":{"keep":true}})", "spec", {}, {}, {}, "", false,
                                    {R"(ports=[80,443])"});
  ASSERT_TRUE(envelope) << envelope.error().text();
  EXPECT_EQ(*envelope, R"({"kind":"K","spec":{"keep":true,"ports":[80,443]}})");
}

// The file's object is the start; --set entries, then --set-str entries, are written on top of it.
TEST(BuildBodyOnFile, EntriesAmendTheFileObject) {
  // The member n shows the order: "old" from the file becomes the number 2 through --set, then the
  // text "3" through --set-str. The path keep.y adds to the nested object without losing x.
  auto body = buildBodyOnFile(R"({"a":1,"keep":{"x":[1,2]},"n":"old"})", {"n=2", "keep.y=true"}, {"n=3"});
  ASSERT_TRUE(body) << body.error().text();
  EXPECT_EQ(*body, R"({"a":1,"keep":{"x":[1,2],"y":true},"n":"3"})");
  // Blank text and null are refused here because there is no object to write entries into.
  // buildEnvelopeBody differs: it takes a blank file as null.
  for (const char* notObject : {"[]", "\"s\"", "null", "", "  \n"}) {
    auto refused = buildBodyOnFile(notObject, {"a=1"}, {});
    ASSERT_FALSE(refused) << notObject;
    EXPECT_EQ(refused.error().text(), "--file must hold a JSON object to combine with --set or --set-str");
  }
}

// The expected bodies show meta before spec and v as 1, because members are sorted and 1.0 is
// written without its fraction.
const char* kTemplate = R"({"kind":"Deployment","spec":{"keep":true},"meta":{"v":1.0}})";

// Defaults let a case name just what differs from a plain "spec" template. Designated initializers
// must follow the declaration order, so moving a field here breaks the cases that set it.
// fileGiven tells an empty file from no file at all, which the text alone cannot do.
struct EnvelopeCase {
  std::string name{};
  std::string tpl = kTemplate;
  std::string mergePath = "spec";
  std::map<std::string, OperationValue> variables{};
  std::vector<std::string> sets{}, setStrs{};
  std::string file{};
  bool fileGiven = false;
  std::string want{};
};

TEST(BuildEnvelopeBody, Table) {
  std::vector<EnvelopeCase> cases;
  cases.push_back({.name = "set under merge path keeps template",
                   .sets = {"replicas=2"},
                   .want = R"({"kind":"Deployment","meta":{"v":1},"spec":{"keep":true,"replicas":2}})"});
  // The file takes the place of the whole spec object, so keep is gone, and replicas is then set
  // inside the new content. The id is 2^53 + 1 and must come through without rounding.
  cases.push_back({.name = "file replaces the merge path, sets go inside",
                   .sets = {"replicas=2"},
                   .file = R"({"name":"web","id":9007199254740993})",
                   .fileGiven = true,
                   .want = R"({"kind":"Deployment","meta":{"v":1},"spec":{"id":9007199254740993,"name":"web","replicas":2}})"});
  // A blank file is a given file: it overwrites spec with null and does not leave the template's
  // object in place.
  cases.push_back({.name = "blank file is null",
                   .file = " \n\t",
                   .fileGiven = true,
                   .want = R"({"kind":"Deployment","meta":{"v":1},"spec":null})"});
  cases.push_back({.name = "empty file is null",
                   .file = "",
                   .fileGiven = true,
                   .want = R"({"kind":"Deployment","meta":{"v":1},"spec":null})"});
  // Without a merge path the file has no place in the template, so even a valid {} is refused.
  cases.push_back({.name = "file without merge path",
                   .mergePath = "",
                   .file = "{}",
                   .fileGiven = true,
                   .want = "--file is not supported for this command's body template"});
  cases.push_back({.name = "invalid file",
                   .file = "{nope",
                   .fileGiven = true,
                   .want = "invalid --file JSON: "});
  cases.push_back({.name = "invalid template", .tpl = "{", .want = "invalid request body template: "});
  // [1] is valid JSON but cannot hold members, so it fails with the same prefix as a template that
  // does not parse.
  cases.push_back({.name = "template not an object", .tpl = "[1]", .want = "invalid request body template: "});
  // Variables keep their C++ types: int64_t{3} becomes the number 3 and the vector becomes an
  // array. They are merged beside the template's keep.
  cases.push_back({.name = "variables under merge path",
                   .variables = {{"name", std::string("web")},
                                 {"count", int64_t{3}},
                                 {"tags", std::vector<std::string>{"a", "b"}},
                                 {"on", true}},
                   .want = R"({"kind":"Deployment","meta":{"v":1},"spec":{"count":3,"keep":true,"name":"web","on":true,"tags":["a","b"]}})"});
  // With an empty merge path the root object is the target, for variables and --set entries alike.
  cases.push_back({.name = "variables at top level",
                   .tpl = R"({"a":1})",
                   .mergePath = "",
                   .variables = {{"name", std::string("web")}},
                   .sets = {"b.c=2"},
                   .want = R"({"a":1,"b":{"c":2},"name":"web"})"});
  // Variables are written before --set entries, so name ends as api and not web.
  cases.push_back({.name = "set after variable wins",
                   .variables = {{"name", std::string("web")}},
                   .sets = {"name=api"},
                   .want = R"({"kind":"Deployment","meta":{"v":1},"spec":{"keep":true,"name":"api"}})"});
  cases.push_back({.name = "nested merge path is created",
                   .tpl = "{}",
                   .mergePath = "spec.data",
                   .setStrs = {"x=1"},
                   .want = R"({"spec":{"data":{"x":"1"}}})"});
  // The merge path is walked like an entry's path, so a string at spec gives the same conflict
  // message as a --set entry would.
  cases.push_back({.name = "merge path conflicts with template",
                   .tpl = R"({"spec":"x"})",
                   .sets = {"a=1"},
                   .want = "conflicting --set: spec is not an object"});
  for (const auto& c : cases) {
    auto body = buildEnvelopeBody(c.tpl, c.mergePath, c.variables, c.sets, c.setStrs, c.file, c.fileGiven);
    // The ": " ending again means a prefix check; without the continue, the exact comparison below
    // would fail on the parser's detail.
    if (c.want.ends_with(": ")) {
      ASSERT_FALSE(body) << c.name;
      EXPECT_TRUE(body.error().text().starts_with(c.want)) << c.name << ": " << body.error().text();
      continue;
    }
    EXPECT_EQ(body ? *body : body.error().text(), c.want) << c.name;
  }
}

// Gives each test a scratch directory named after the test, created before it and removed with its
// contents afterwards, so files written by one test are not seen by the next.
class ReadBodyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("vorn-readbody-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string write(const std::string& name, const std::string& content) {
    auto path = (dir_ / name).string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the path is returned for reading. Binary mode keeps newlines as given.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  std::filesystem::path dir_;
};

TEST_F(ReadBodyTest, FileIsReadWhole) {
  // The explicit length keeps the embedded NUL: 7 bytes of JSON, a newline, the NUL and 4 bytes of
  // "tail" make 13. Without it the string would end at the NUL and the test would not show that
  // reading goes past it.
  std::string content = std::string("{\"a\":1}\n\0tail", 13);
  // The stream holds different text, so reading it in place of the named file would show in the
  // comparison.
  ferno::StringInStream in("not this");
  auto body = ReadBody(write("body.json", content), in);
  ASSERT_TRUE(body);
  EXPECT_EQ(*body, content);
}

TEST_F(ReadBodyTest, EmptyFile) {
  ferno::StringInStream in;
  auto body = ReadBody(write("empty.json", ""), in);
  ASSERT_TRUE(body);
  EXPECT_EQ(*body, "");
}

TEST_F(ReadBodyTest, DashReadsStandardInput) {
  ferno::StringInStream in("line 1\nline 2");
  auto body = ReadBody("-", in);
  ASSERT_TRUE(body);
  EXPECT_EQ(*body, "line 1\nline 2");
  ferno::StringInStream empty;
  body = ReadBody("-", empty);
  ASSERT_TRUE(body);
  EXPECT_EQ(*body, "");
}

TEST_F(ReadBodyTest, FileSystemErrors) {
  ferno::StringInStream in;
  auto missing = (dir_ / "missing.json").string();
  auto body = ReadBody(missing, in);
  ASSERT_FALSE(body);
  // A path that does not exist fails with "open", while a directory fails with "read"; both
  // messages carry the full path.
  EXPECT_EQ(body.error().text(), "open " + missing + ": no such file or directory");
  body = ReadBody(dir_.string(), in);
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error().text(), "read " + dir_.string() + ": is a directory");
}

// A body file too large to hold is refused before it is read.
TEST_F(ReadBodyTest, FileOverTheLimitIsAnError) {
  ferno::StringInStream in;
  auto huge = write("huge.json", "");
  // Resizing sets the length without this test writing the content. One byte over the limit is the
  // smallest size that must be refused.
  std::filesystem::resize_file(huge, kMaxInputFileBytes + 1);
  auto body = ReadBody(huge, in);
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error().text(), "read " + huge + ": file is larger than 128 MiB");
}

// `--body -` with standard input one byte over the limit; an endless one ends the same way.
TEST_F(ReadBodyTest, StandardInputOverTheLimitIsAnError) {
  testkit::ZeroStream tooLarge(kMaxInputFileBytes + 1);
  auto body = ReadBody("-", tooLarge);
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error().text(), "read standard input: input is larger than 128 MiB");
}

}  // namespace
}  // namespace ferno::runtime
