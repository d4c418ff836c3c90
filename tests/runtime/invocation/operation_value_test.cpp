/*
 * Checks how an operation's values move between text and typed form. Text is parsed by a
 * parameter's value type, an already typed value is coerced against the same spec, and a value is
 * turned back into text. The parse cases run through one table, where a non-empty error selects
 * the failure branch. Coercing plain text gives the same results and error messages as parsing it
 * directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/operation_value.h"

namespace ferno::runtime {
namespace {

// Leaves In empty, so the exemption for path parameters does not apply to these specs.
ParamSpec typed(std::string_view valueType) { return ParamSpec{.Name = "p", .Flag = "p", .ValueType = valueType}; }

// want is read only when error is empty, so failing rows leave it as {}.
struct ParseCase {
  std::string_view type;
  std::string text;
  OperationValue want;
  std::string error;  // when not empty, the expected failure
};

TEST(ParseStringOperationValue, ByValueType) {
  // Leading zeros stay decimal: "-0042" is -42. 9223372036854775808 is one more than the largest
  // int64_t and must report a range error, not a syntax error. Types the parser has no rule for,
  // including "[]int64", keep the text as it came.
  const ParseCase cases[] = {
      {"int64", "42", int64_t{42}, ""},
      {"int64", "-0042", int64_t{-42}, ""},
      {"int64", "abc", {}, R"(parsing "abc": invalid syntax)"},
      {"int64", "1.5", {}, R"(parsing "1.5": invalid syntax)"},
      {"int64", "", {}, R"(parsing "": invalid syntax)"},
      {"int64", "9223372036854775808", {}, R"(parsing "9223372036854775808": value out of range)"},
      {"float64", "0.25", 0.25, ""},
      {"float64", "1e3", 1000.0, ""},
      {"float64", "x", {}, R"(parsing "x": invalid syntax)"},
      {"float64", "1e400", {}, R"(parsing "1e400": value out of range)"},
      {"bool", "1", true, ""},
      {"bool", "t", true, ""},
      {"bool", "T", true, ""},
      {"bool", "TRUE", true, ""},
      {"bool", "true", true, ""},
      {"bool", "True", true, ""},
      {"bool", "0", false, ""},
      {"bool", "f", false, ""},
      {"bool", "F", false, ""},
      {"bool", "FALSE", false, ""},
      {"bool", "false", false, ""},
      {"bool", "False", false, ""},
      {"bool", "yes", {}, R"(parsing "yes": invalid syntax)"},
      {"bool", "tRUE", {}, R"(parsing "tRUE": invalid syntax)"},
      {"string", "007", std::string("007"), ""},
      {"[]int64", "x", std::string("x"), ""},
      {"weird", "1", std::string("1"), ""},
  };
  for (const auto& c : cases) {
    auto got = parseStringOperationValue(c.text, typed(c.type));
    if (!c.error.empty()) {
      ASSERT_FALSE(got) << c.type << " " << c.text;
      EXPECT_EQ(got.error().text(), c.error);
      continue;
    }
    // The streamed error() is evaluated only when the assertion fails, so a successful result is
    // never asked for its error.
    ASSERT_TRUE(got) << c.type << " " << c.text << ": " << got.error().text();
    EXPECT_EQ(*got, c.want) << c.type << " " << c.text;
  }
}

TEST(CoerceOperationValue, APathParametersTextIsTakenAsGiven) {
  // Its flag is always text, whatever the value type.
  const ParamSpec path{.Name = "p", .Flag = "p", .In = "path", .ValueType = "int64"};
  EXPECT_EQ(*coerceOperationValue(OperationValue(std::string("0x12")), path), OperationValue(std::string("0x12")));
  EXPECT_EQ(*coerceOperationValue(OperationValue(int64_t{7}), path), OperationValue(int64_t{7}));
}

TEST(CoerceOperationValue, PlainValues) {
  // The argument is an int, yet it must compare equal to an int64_t value.
  EXPECT_EQ(*coerceOperationValue(OperationValue(5), typed("int64")), OperationValue(int64_t{5}));
  EXPECT_EQ(*coerceOperationValue(OperationValue(2.5), typed("float64")), OperationValue(2.5));
  EXPECT_EQ(*coerceOperationValue(OperationValue(false), typed("bool")), OperationValue(false));
  EXPECT_EQ(*coerceOperationValue(OperationValue(std::vector<bool>{true}), typed("[]bool")),
            OperationValue(std::vector<bool>{true}));
  // A plain text is parsed by the type.
  EXPECT_EQ(*coerceOperationValue(OperationValue(std::string("12")), typed("int64")), OperationValue(int64_t{12}));
  // Unparsable text fails the coercion instead of passing through as a string.
  auto bad = coerceOperationValue(OperationValue(std::string("x")), typed("bool"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().text(), R"(parsing "x": invalid syntax)");
}

TEST(OperationStringValue, Forms) {
  // Floats are written without an exponent at both ends of the scale, as with 1e21 and 1e-7. A
  // list gives its first element only, and an empty list gives the same empty text as an unset
  // value.
  const std::pair<OperationValue, std::string> cases[] = {
      {std::string("a b"), "a b"},
      {int64_t{-12}, "-12"},
      {true, "true"},
      {false, "false"},
      {3.0, "3"},
      {0.25, "0.25"},
      {1e6, "1000000"},
      {1e21, "1000000000000000000000"},
      {1e-7, "0.0000001"},
      {0.1, "0.1"},
      {std::vector<std::string>{"x", "y"}, "x"},
      {std::vector<int64_t>{4, 5}, "4"},
      {std::vector<bool>{false}, "false"},
      {std::vector<double>{1.5}, "1.5"},
      {std::vector<std::string>{}, ""},
      {OperationValue{}, ""},
  };
  for (const auto& [value, want] : cases) EXPECT_EQ(operationStringValue(value), want);
}

}  // namespace
}  // namespace ferno::runtime
