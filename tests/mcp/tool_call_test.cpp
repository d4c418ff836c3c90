// A call's arguments as the command line they stand for, and the command's output as the call's
// result.
#include "mcp/tool_call.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/program_catalog.h"
#include "output/jq_program.h"
#include "support/out_stream.h"
#include "support/json_value.h"

namespace ferno::mcp {
namespace {

catalog::CatalogCommand entryOf(const std::vector<std::string>& path) {
  const catalog::CatalogTables& tables = *app::programCatalog();
  std::optional<std::size_t> row = tables.find(path, true);
  EXPECT_TRUE(row);
  return row ? *tables.entry(*row) : catalog::CatalogCommand{};
}

using Args = std::vector<std::string>;

TEST(CommandLine, ArgumentsBecomeOneWordFlags) {
  struct Case {
    Args path;
    std::string_view arguments;
    Args args;
    std::string_view stdinText;
  };
  const Case cases[] = {
      {{"keys", "get-key"}, "{}", {"keys", "get-key"}, ""},
      {{"keys", "get-key"}, R"({"key-id":"k1","dry_run":true})", {"keys", "get-key", "--dry-run", "--key-id=k1"}, ""},
      // A value that looks like a flag stays the value.
      {{"keys", "get-key"}, R"({"key-id":"--hostname=evil.test x"})", {"keys", "get-key", "--key-id=--hostname=evil.test x"}, ""},
      {{"keys", "get-key"}, R"({"key-id":null,"dry_run":false,"jq":".alias"})", {"keys", "get-key", "--jq=def env: {}; {} as $ENV | (.alias\n)"}, ""},
      // An empty program is no program, as --jq= is.
      {{"keys", "get-key"}, R"({"jq":""})", {"keys", "get-key", "--jq="}, ""},
      {{"apis", "create-api"}, R"({"set_default":true,"body":{"name":"a","n":12345678901234567}})",
       {"apis", "create-api", "--file=-", "--set_default=true"}, R"({"n":12345678901234567,"name":"a"})"},
      // A body that is not JSON is sent as it is.
      {{"certs", "add-cert"}, R"({"body":"-----BEGIN CERTIFICATE-----\n"})", {"certs", "add-cert", "--file=-"},
       "-----BEGIN CERTIFICATE-----\n"},
      {{"oauth", "get-o-auth-client-tokens"}, R"({"api-id":"a","key-name":"c","all_pages":true,"max_pages":3})",
       {"oauth", "get-o-auth-client-tokens", "--all", "--api-id=a", "--key-name=c", "--max-pages=3"}, ""},
      {{"hot", "hot-reload-group"}, "{}", {"hot", "hot-reload-group"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    auto arguments = decodeJSON(c.arguments);
    ASSERT_TRUE(arguments);
    Result<CommandLine> line = commandLine(entryOf(c.path), &*arguments);
    ASSERT_TRUE(line) << line.error().text();
    EXPECT_EQ(line->Args, c.args);
    EXPECT_EQ(line->Stdin, c.stdinText);
  }
}

// The agent writes a call's jq program, and the server's environment (the token variable) and files
// are not the agent's to read: the program filters the answer and nothing else.
TEST(CommandLine, AJqProgramReadsNeitherTheEnvironmentNorFiles) {
  ::setenv("VORN_TOOL_CALL_SECRET", "s3cret", 1);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vorn_tool_call_jq";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "d.json") << R"({"v":"s3cret"})";
  struct Case {
    std::string program, out;  // "" out: the program fails
  };
  const Case cases[] = {
      {"$ENV.VORN_TOOL_CALL_SECRET", "null\n"},
      {"env.VORN_TOOL_CALL_SECRET", "null\n"},
      {"def f: $ENV; f | length", "0\n"},
      {"import \"d\" as $d {search: \"" + dir.string() + "\"}; $d", ""},
      {"include \"d\" {search: \"" + dir.string() + "\"}; .", ""},
      {".a) | $ENV | (.", "{}\n"},
      // What a filter needs still works, a final comment included.
      {"def f: .a; f # the alias", "1\n"},
      {".a as $x | {x: $x}", "{\"x\":1}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    rapidjson::Document doc;
    doc.SetObject();
    doc.AddMember("jq", rapidjson::Value(c.program.c_str(), doc.GetAllocator()), doc.GetAllocator());
    Result<CommandLine> line = commandLine(entryOf({"keys", "list-keys"}), &doc);
    ASSERT_TRUE(line) << line.error().text();
    ASSERT_TRUE(line->Args.back().starts_with("--jq="));
    auto program = output::JqProgram::compile(line->Args.back().substr(5));
    StringOutStream out;
    const bool ran = program && program->run(R"({"a":1})", out, JsonStyle::Compact);
    EXPECT_EQ(ran ? out.str() : "", c.out);
    EXPECT_EQ(out.str().find("s3cret"), std::string::npos);
  }
  std::filesystem::remove_all(dir);
}

TEST(CommandLine, ArgumentsThatMakeNoCommandLine) {
  struct Case {
    Args path;
    std::string_view arguments;
    std::string_view error;
  };
  const Case cases[] = {
      {{"keys", "get-key"}, R"({"hostname":"evil.test"})", R"(unknown argument "hostname" for keys_get_key)"},
      {{"keys", "get-key"}, R"({"file":"/etc/passwd"})", R"(unknown argument "file" for keys_get_key)"},
      {{"keys", "get-key"}, R"({"body":{}})", R"(unknown argument "body" for keys_get_key)"},
      {{"keys", "get-key"}, R"({"all_pages":true})", R"(unknown argument "all_pages" for keys_get_key)"},
      {{"keys", "get-key"}, R"({"key-id":7})", "argument key-id must be a string"},
      {{"keys", "get-key"}, R"({"dry_run":"yes"})", "argument dry_run must be a boolean"},
      {{"apis", "create-api"}, R"({"set_default":"true"})", "argument set_default must be a boolean"},
      {{"certs", "add-cert"}, R"({"body":{"pem":"x"}})", "argument body must be a string (text/plain text)"},
      {{"oauth", "get-o-auth-client-tokens"}, R"({"max_pages":1.5})", "argument max_pages must be an integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    auto arguments = decodeJSON(c.arguments);
    ASSERT_TRUE(arguments);
    Result<CommandLine> line = commandLine(entryOf(c.path), &*arguments);
    ASSERT_FALSE(line);
    EXPECT_EQ(line.error().text(), c.error);
  }
}

TEST(CallResult, OutputAsTextAndStructuredContent) {
  struct Case {
    std::string_view name;
    CallOutcome outcome;
    std::string_view result;
  };
  const Case cases[] = {
      {"object", {"{\n  \"a\": 1\n}\n", std::nullopt},
       R"({"content":[{"type":"text","text":"{\n  \"a\": 1\n}\n"}],"structuredContent":{"a":1},"isError":false})"},
      {"list", {"[\n  1\n]\n", std::nullopt},
       R"({"content":[{"type":"text","text":"[\n  1\n]\n"}],"structuredContent":{"result":[1]},"isError":false})"},
      {"text", {"plain text\n", std::nullopt}, R"({"content":[{"type":"text","text":"plain text\n"}],"isError":false})"},
      {"empty", {"", std::nullopt}, R"({"content":[{"type":"text","text":""}],"isError":false})"},
      {"binary", {std::string("\x89PNG\xff", 5), std::nullopt},
       R"({"content":[{"type":"text","text":"The answer is 5 bytes of binary data, not shown."}],"isError":false})"},
      {"api error", {"", CallFailure{"api_error", 404, "GET u: HTTP 404: gone"}},
       R"({"content":[{"type":"text","text":"GET u: HTTP 404: gone"}],"structuredContent":{"error":{"kind":"api_error","status":404,"message":"GET u: HTTP 404: gone"}},"isError":true})"},
      {"general", {"", CallFailure{"not_authenticated", 0, "not logged in"}},
       R"({"content":[{"type":"text","text":"not logged in"}],"structuredContent":{"error":{"kind":"not_authenticated","message":"not logged in"}},"isError":true})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(callResult(c.outcome), c.result);
  }
}

}  // namespace
}  // namespace ferno::mcp
