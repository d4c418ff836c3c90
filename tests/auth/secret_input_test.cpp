// Reading answers and secrets from a stream that is not a terminal.
#include <gtest/gtest.h>
#include <sstream>

#include "auth/secret_input.h"
#include "support/in_stream.h"
#include "support/out_stream.h"
#include "tests/testkit/broken_streams.h"

namespace ferno::auth {
namespace {

// readLine keeps the newline in what it returns, so "host.example\n" is told apart from the
// unterminated "last", and an empty string is left to mean end of input.
TEST(ReadLine, EachCallConsumesOneLine) {
  ferno::StringInStream in("host.example\nX-Key\nlast");
  EXPECT_EQ(*readLine(in), "host.example\n");
  EXPECT_EQ(*readLine(in), "X-Key\n");
  EXPECT_EQ(*readLine(in), "last");
  // At the end of input: nothing, and no error, as often as asked.
  EXPECT_EQ(*readLine(in), "");
  EXPECT_EQ(*readLine(in), "");
}

// readLine must not keep bytes it read beyond the newline: the second call gets only the stream,
// so anything held back would be lost.
TEST(ReadLine, LeavesTheRestForTheNextReader) {
  ferno::StringInStream in("first\nsecond line\n");
  ASSERT_TRUE(readLine(in));
  EXPECT_EQ(*readLine(in), "second line\n");
}

TEST(ReadLine, ReadErrorIsReturned) {
  testkit::BrokenInput in;
  auto line = readLine(in);
  // Asserted, not expected, because error() below is only meaningful on a failed result.
  ASSERT_FALSE(line);
  EXPECT_NE(line.error().text().find("read"), std::string::npos);
}

struct TokenCase {
  const char* name;
  std::string input;
  // True reads the stream to its end, false takes a single line.
  bool fromStdin;
  std::string want;
  std::string afterwards;  // what a following readLine gets
};

class ReadTokenTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(ReadTokenTest, ReadsAndTrims) {
  const auto& c = GetParam();
  ferno::StringInStream in(c.input);
  ferno::StringOutStream prompts;
  // With -1 as the descriptor there is no terminal, so the token comes from the stream.
  PromptIO io{in, prompts, -1};
  auto token = readToken(io, c.fromStdin);
  ASSERT_TRUE(token) << token.error().text();
  EXPECT_EQ(*token, c.want);
  EXPECT_EQ(prompts.str(), "");  // no prompt when the input is not a terminal
  EXPECT_EQ(*readLine(in), c.afterwards);
}

// Trimming touches only the outer whitespace: "  tok\nen \n\n" becomes "tok\nen", with the inner
// newline kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadTokenTest,
    ::testing::Values(TokenCase{"WholeInput", "  tok\nen \n\n", true, "tok\nen", ""},
                      TokenCase{"WholeInputEmpty", "", true, "", ""},
                      TokenCase{"OneLine", "  abc  \nnext\n", false, "abc", "next\n"},
                      TokenCase{"OneLineNoNewline", "abc", false, "abc", ""},
                      TokenCase{"CarriageReturnTrimmed", "abc\r\n", false, "abc", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadSecret, ReadsOneLineWithoutPromptFromAPipe) {
  ferno::StringInStream in("s3cret\nrest\n");
  ferno::StringOutStream prompts;
  auto secret = readSecret(PromptIO{in, prompts, -1}, "API key", false);
  ASSERT_TRUE(secret);
  // Unlike readLine, the line ending is dropped here.
  EXPECT_EQ(*secret, "s3cret");
  EXPECT_EQ(prompts.str(), "");
}

}  // namespace
}  // namespace ferno::auth
