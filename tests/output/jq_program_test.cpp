// The --jq engine: libjq's results printed as this program prints JSON, and jq's own messages.
#include "output/jq_program.h"

#include <gtest/gtest.h>

#include <string>

#include "support/out_stream.h"

namespace ferno::output {
namespace {

struct Outcome {
  std::string out;
  std::string error;  // "" on success
};

Outcome runJq(const std::string& program, const std::string& input, JsonStyle style = JsonStyle::Compact) {
  auto compiled = JqProgram::compile(program);
  if (!compiled) return {"", "compile: " + compiled.error().text()};
  StringOutStream out;
  auto ran = compiled->run(input, out, style);
  return {out.str(), ran ? "" : ran.error().text()};
}

TEST(JqProgram, PrintsEachResultOnItsOwnLine) {
  struct Case {
    std::string program, input, out;
  };
  const Case cases[] = {
      // A string is its raw text; anything else is JSON.
      {".name", R"({"name":"Gold tier"})", "Gold tier\n"},
      {".[]", R"(["a\nb", 1, null, true, "c\"d"])", "a\nb\n1\nnull\ntrue\nc\"d\n"},
      {".", R"({"b":1,"a":{"d":[],"c":{}}})", "{\"b\":1,\"a\":{\"d\":[],\"c\":{}}}\n"},
      // Members in the order jq holds them: the input's, then the order the program builds.
      {"{z: .a, y: .b}", R"({"a":1,"b":2})", "{\"z\":1,\"y\":2}\n"},
      // This program's escapes and numbers, not jq's.
      {".", R"(["<a href=\"x\">&</a>", "\u2028"])", "[\"\\u003ca href=\\\"x\\\"\\u003e\\u0026\\u003c/a\\u003e\",\"\\u2028\"]\n"},
      {".", "[1.0, 1e23, 0.5, 1e-7, 12345678901234567890]", "[1,1e+23,0.5,1e-7,12345678901234567000]\n"},
      {"[nan, infinite, -infinite]", "null", "[null,1.7976931348623157e+308,-1.7976931348623157e+308]\n"},
      // Strings keep their NUL bytes; a program with no results prints nothing.
      {".", R"("a\u0000b")", std::string("a\0b\n", 4)},
      {"empty", "{}", ""},
      {".[] | select(.name == \"Gold tier\") | .id", R"([{"id":"p1","name":"Bronze"},{"id":"p2","name":"Gold tier"}])",
       "p2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " on " + c.input);
    Outcome r = runJq(c.program, c.input);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.out, c.out);
  }
}

TEST(JqProgram, IndentsByTwoSpacesWhenAskedTo) {
  Outcome r = runJq(".", R"({"a":[1,{"b":"x"}],"c":{},"d":[]})", JsonStyle::Indented);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.out, "{\n  \"a\": [\n    1,\n    {\n      \"b\": \"x\"\n    }\n  ],\n  \"c\": {},\n  \"d\": []\n}\n");
  // Strings stay raw in either style.
  EXPECT_EQ(runJq(".a[1].b", R"({"a":[1,{"b":"x"}]})", JsonStyle::Indented).out, "x\n");
}

TEST(JqProgram, DeepValuesNeedNoDeepCallStack) {
  Outcome deep = runJq("reduce range(200000) as $i (0; [.])", "null");
  ASSERT_EQ(deep.error, "");
  EXPECT_EQ(deep.out, std::string(200000, '[') + "0" + std::string(200000, ']') + "\n");
}

TEST(JqProgram, CompileErrorsAreJqsOwnMessages) {
  EXPECT_EQ(runJq(".a |||", "{}").error,
            "compile: jq: error: syntax error, unexpected '|' (Unix shell quoting issues?) at <top-level>, line 1:\n"
            ".a |||\njq: 1 compile error");
  EXPECT_EQ(runJq("nosuch(1)", "{}").error,
            "compile: jq: error: nosuch/1 is not defined at <top-level>, line 1:\nnosuch(1)\njq: 1 compile error");
}

// libjq looks modules up in a search path it is given; without one, a module directive aborted the
// whole process. Every such program is a compile error instead.
TEST(JqProgram, ModuleDirectivesAreCompileErrorsNotAborts) {
  for (const char* program : {"import \"a\" as a; .", "include \"a\"; .", "import \"a\" as $a; .",
                              "import \"a\" as a {search: \"$ORIGIN/x\"}; .",
                              "import \"a\" as a {search: \"./x\"}; ."}) {
    SCOPED_TRACE(program);
    Outcome r = runJq(program, "{}");
    EXPECT_TRUE(r.error.starts_with("compile: ")) << r.error;
    EXPECT_EQ(r.out, "");
  }
}

// The filter has one input and nowhere to send debug messages: libjq 1.6 would call whatever its
// unset callbacks held (a crash under the sanitizers, and `vorn --jq debug` ended by SIGSEGV).
TEST(JqProgram, InputAndDebugNeedNoCallbacks) {
  struct Case {
    std::string program, out;
    bool fails;
  };
  const Case cases[] = {
      {"input", "", true},
      {"[inputs]", "[]\n", false},
      {"debug | .a", "1\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    Outcome r = runJq(c.program, R"({"a":1})");
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(!r.error.empty(), c.fails) << r.error;
  }
}

TEST(JqProgram, RuntimeErrorsComeAfterTheResultsBeforeThem) {
  struct Case {
    std::string program, input, out, error;
  };
  const Case cases[] = {
      {".[] | .x", R"([{"x":1},"s"])", "1\n", "jq: error: Cannot index string with string \"x\""},
      {"error({code: 1})", "null", "", "jq: error (not a string): {\"code\":1}"},
      {"1, halt_error", "\"bye\\n\"", "1\n", "bye"},
      {"halt_error(1)", R"({"a":1})", "", "jq: error (not a string): {\"a\":1}"},
      // halt ends the results without an error.
      {"1, halt, 2", "null", "1\n", ""},
      // An input jq cannot read.
      {".", "[1,", "", "jq: error: Unfinished JSON term at EOF at line 1, column 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    Outcome r = runJq(c.program, c.input);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.error, c.error);
  }
}

TEST(JqProgram, RunsAgainAfterAFailure) {
  auto program = JqProgram::compile(".x");
  ASSERT_TRUE(program) << program.error().text();
  StringOutStream out;
  EXPECT_FALSE(program->run("[]", out, JsonStyle::Compact));
  EXPECT_TRUE(program->run(R"({"x":"y"})", out, JsonStyle::Compact));
  EXPECT_EQ(out.str(), "y\n");
}

}  // namespace
}  // namespace ferno::output
