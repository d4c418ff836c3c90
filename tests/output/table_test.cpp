/*
 * Pins down how JSON bodies become aligned text tables, both through whole renders and through the
 * single steps beneath them. A render takes rows from the document, settles the column paths from
 * the hints or from the rows, then writes a header and one cell per path. When no rows or no
 * columns result, the output is indented JSON instead, so several expectations are built with the
 * JSON renderer. Rows are pointers into the decoded document, which therefore has to outlive them.
 */
#include "output/table.h"

#include <sstream>
#include <gtest/gtest.h>

#include "output/render_json.h"
#include "support/json_value.h"
#include "support/out_stream.h"

namespace ferno::output {
namespace {

// The status check is not fatal: after a failed render the text written so far is still returned
// and compared.
std::string table(std::string_view body, const RenderHints& hints = {}) {
  ferno::StringOutStream out;
  auto st = renderTable(body, out, hints);
  EXPECT_TRUE(st);
  return out.str();
}

RenderHints withListPath(std::string path) {
  RenderHints h;
  h.ListPath = std::move(path);
  return h;
}

RenderHints withColumns(std::vector<std::string> columns) {
  RenderHints h;
  h.DefaultColumns = std::move(columns);
  return h;
}

std::string pretty(std::string_view body) {
  ferno::StringOutStream out;
  EXPECT_TRUE(renderJSON(body, out));
  return out.str();
}

// A failed decode is reported and yields a null document, so the calling test carries on with a
// value that has no rows. Keep the result in a named variable when its rows are dereferenced
// later.
rapidjson::Document doc(std::string_view json) {
  auto d = decodeJSON(json);
  EXPECT_TRUE(d) << json;
  return d ? std::move(*d) : rapidjson::Document();
}

TEST(RenderTable, ListWithoutHintsPrefersNameAndIdThenTheRestInByteOrder) {
  EXPECT_EQ(table(R"([{"id": 1, "name": "alpha", "active": true, "extra": "x"},
                      {"id": 22, "name": "b", "active": false, "extra": "yy"}])"),
            "NAME   ID  ACTIVE  EXTRA\n"
            "alpha  1   true    x\n"
            "b      22  false   yy\n");
}

// The columns are the paths of every row, whether a row repeats the paths of the one before or not.
TEST(RenderTable, ColumnsComeFromEveryRow) {
  // The third row adds c.d, headed D, without a b, so its B cell is blank. The null e in the last
  // row adds no column.
  EXPECT_EQ(table(R"([{"a": 1, "b": 2}, {"a": 3, "b": 4}, {"a": 5, "c": {"d": 6}}, {"a": 7, "c": {"d": 8}},
                      {"a": 9, "b": 0}, {"e": null, "a": 1}])"),
            "A  B  D\n"
            "1  2  \n"
            "3  4  \n"
            "5     6\n"
            "7     8\n"
            "9  0  \n"
            "1     \n");
}

// Seven plain scalars compete for six places: g falls off the end, and so does the nested h.x.
TEST(RenderTable, AnObjectWithManyScalarsIsOneRowOfSixColumns) {
  EXPECT_EQ(table(R"({"g": 7, "f": 6, "e": 5, "d": 4, "c": 3, "b": 2, "a": 1, "h": {"x": 1}})"),
            "A  B  C  D  E  F\n"
            "1  2  3  4  5  6\n");
}

// The string among the items gives no row. An empty items array leaves no rows at all, so the
// whole document is printed as JSON, total included.
TEST(RenderTable, ItemsArrayGivesTheRows) {
  EXPECT_EQ(table(R"({"items": [{"name": "a"}, "skipped", {"name": "b"}], "total": 2})"), "NAME\na\nb\n");
  const std::string emptyItems = R"({"items": [], "total": 0})";
  EXPECT_EQ(table(emptyItems), pretty(emptyItems));
}

TEST(RenderTable, ListPathToNonObjectsFallsBackToJSON) {
  const std::string body = R"({"data": {"names": ["a", "b"]}})";
  EXPECT_EQ(table(body, withListPath("data.names")), pretty(body));
  EXPECT_EQ(table(body, withListPath("data.missing")), pretty(body));
  EXPECT_EQ(table(R"({"data": [{"x": [{"k": "v"}]}, {"x": [{"k": "w"}]}]})", withListPath("data[1].x")), "K\nw\n");
}

// One default path found in the rows is enough to use the list: its order and the repeated i are
// kept, nope is dropped, and the limit of six does not apply, giving eight columns.
TEST(RenderTable, DefaultColumnsAbsentFallBackPresentAreAllShown) {
  const std::string body = R"([{"id": 1, "name": "n", "a": {"b": {"c": {"d": "deep"}}}, "e": 2, "f": 3, "g": 4,
                               "h": 5, "i": 6}])";
  EXPECT_EQ(table(body, withColumns({"nope", "also.nope"})), table(body));
  EXPECT_EQ(table(body, withColumns({"i", "h", "g", "f", "e", "id", "a.b.c.d", "i", "nope"})),
            "I  H  G  F  E  ID  D     I\n"
            "6  5  4  3  2  1   deep  6\n");
}

// An empty string still counts as present, so z keeps its column.
TEST(RenderTable, MissingCellsAreEmptyAndEmptyColumnsTwoWide) {
  EXPECT_EQ(table(R"([{"name": "a", "z": ""}, {"name": "bb", "other": 1}])", withColumns({"z", "name", "other"})),
            "Z  NAME  OTHER\n"
            "   a     \n"
            "   bb    1\n");
  // The path "x." ends in the empty member name, so header and cells are all empty.
  EXPECT_EQ(table(R"([{"x": {"": ""}, "name": "n"}])", withColumns({"x.", "name"})), "  NAME\n  n\n");
}

TEST(RenderTable, CellTextForScalars) {
  EXPECT_EQ(table(R"([{"a": 3.0, "b": 0.5, "c": true, "d": 1500000, "e": 1234567.5, "f": 0.00001}])"),
            "A  B    C     D        E              F\n"
            "3  0.5  true  1500000  1.2345675e+06  1e-05\n");
}

// An object holding only null and an array is one row without columns, hence JSON. A body that is
// not JSON comes back as it is, with no line feed added.
TEST(RenderTable, NonTableDocumentsArePrettyJSON) {
  EXPECT_EQ(table("\"hi\""), "\"hi\"\n");
  EXPECT_EQ(table("5"), "5\n");
  EXPECT_EQ(table("[1, 2]"), "[\n  1,\n  2\n]\n");
  EXPECT_EQ(table(R"({"a": null, "b": [1]})"), pretty(R"({"a": null, "b": [1]})"));
  EXPECT_EQ(table("pong"), "pong");
}

TEST(ExtractRows, ShapesOfDocuments) {
  auto arr = doc(R"([{"a": 1}, 2, "s", null, {"b": 2}])");
  EXPECT_EQ(extractRows(arr, "ignored").size(), 2u);
  // An items member that is not an array makes the document itself the single row, checked here by
  // address.
  auto obj = doc(R"({"items": {"not": "array"}})");
  ASSERT_EQ(extractRows(obj, "").size(), 1u);
  EXPECT_EQ(extractRows(obj, "")[0], &obj);
  auto dup = doc(R"({"items": [{"a": 1}], "items": [{"a": 1}, {"a": 2}]})");
  EXPECT_EQ(extractRows(dup, "").size(), 2u);
  auto nested = doc(R"({"d": [{"l": [{"x": 1}]}, {"l": [{"x": 2}, {"x": 3}]}], "e[1]": [{"y": 1}]})");
  // Indexes count from zero and may have leading zeros: d[01] is the second element, with two
  // entries in l. Past the end, or with no index on an array, there are no rows.
  EXPECT_EQ(extractRows(nested, "d[1].l").size(), 2u);
  EXPECT_EQ(extractRows(nested, "d[01].l").size(), 2u);
  EXPECT_EQ(extractRows(nested, "d[2].l").size(), 0u);
  EXPECT_EQ(extractRows(nested, "d.l").size(), 0u);
  EXPECT_EQ(extractRows(nested, "d[-1]").size(), 2u);  // a negative index addresses the member itself
  EXPECT_EQ(extractRows(nested, "e[x]").size(), 0u);
  EXPECT_EQ(extractRows(doc("\"s\""), "").size(), 0u);
  EXPECT_EQ(extractRows(doc("null"), "").size(), 0u);
}

// Depth counts path elements: a.b.c.d has four and just fits, while a.b.c.e.f has five and is left
// out. Nulls and arrays give no path at either limit.
TEST(CollectPaths, DepthLimitAndSkippedMembers) {
  auto row = doc(R"({"a": {"b": {"c": {"d": 1, "e": {"f": 2}}}, "s": "x"}, "n": null, "l": [1], "t": true})");
  std::set<std::string> two, four;
  collectPaths(row, "", 2, two);
  collectPaths(row, "", 4, four);
  EXPECT_EQ(two, (std::set<std::string>{"a.s", "t"}));
  EXPECT_EQ(four, (std::set<std::string>{"a.b.c.d", "a.s", "t"}));
}

// Paths on the preferred list come first in that list's order, then alpha and zeta, then dotted
// ones. The three-element metadata.labels.x is not picked, though it sorts before metadata.zz.
TEST(PickColumns, PreferredPathsThenPlainThenDotted) {
  auto rows = doc(R"([{"uid": "u", "zeta": 1, "metadata": {"name": "m", "labels": {"x": "y"}, "zz": 1},
                       "kind": "K", "alpha": 2}])");
  Rows r = extractRows(rows, "");
  EXPECT_EQ(pickColumns(r), (std::vector<std::string>{"metadata.name", "kind", "uid", "alpha", "zeta", "metadata.zz"}));
  EXPECT_EQ(preferredColumns().size(), 19u);
}

// Members come out in byte order whatever the input order. Inside a nested value 1500000 reads
// 1.5e+06, whereas a cell of its own shows all the digits.
TEST(Stringify, NestedValuesInCompactForm) {
  auto v = doc(R"({"x": 1500000, "s": "t u", "n": null, "l": [1, "b", true, {"k": 0.5}], "b": {}, "e": []})");
  EXPECT_EQ(stringify(v), "map[b:map[] e:[] l:[1 b true map[k:0.5]] n:<nil> s:t u x:1.5e+06]");
  auto arr = doc(R"([3, [null]])");
  EXPECT_EQ(stringify(arr), "[3 [<nil>]]");
  EXPECT_EQ(lookupPath(doc(R"({"a": {"b": [1, 2]}})"), "a.b"), "[1 2]");
  // A path that goes on below a scalar finds nothing and gives an empty text.
  EXPECT_EQ(lookupPath(doc(R"({"a": {"b": 1}})"), "a.b.c"), "");
  EXPECT_EQ(lookupPath(doc(R"({"a": "s"})"), "a.b"), "");
  EXPECT_EQ(lookupPath(doc(R"({"a": 1e19, "b": -0.0})"), "a"), "1e+19");
  EXPECT_EQ(lookupPath(doc(R"({"a": 1e19, "b": -0.0})"), "b"), "0");
}

TEST(ColumnHeader, LastElementUpperCased) {
  EXPECT_EQ(columnHeader("metadata.name"), "NAME");
  EXPECT_EQ(columnHeader("api_id"), "API_ID");
  EXPECT_EQ(columnHeader("isDefaultVersion"), "ISDEFAULTVERSION");
  EXPECT_EQ(columnHeader("spec.größe"), "GRÖßE");
  EXPECT_EQ(columnHeader("a."), "");
}

// The tab splits its row into an extra column: a is padded to six like the other names, b to
// three, and 22 stays under ID. The line feed ends the line, so y is padded on its own and not to
// the width of NAME.
TEST(WriteTable, CellTextIsNotEscaped) {
  EXPECT_EQ(table(R"([{"name": "a\tb", "id": 1}, {"name": "c", "id": 22}])"),
            "NAME  ID\n"
            "a     b  1\n"
            "c     22\n");
  EXPECT_EQ(table(R"([{"name": "x\ny", "id": 1}])"), "NAME  ID\nx\ny  1\n");
}

// Headers and cells (nested ones too) reach a terminal: control characters show escaped and count
// as the escape's width; tabs and line feeds stay as above.
TEST(WriteTable, ControlCharactersAreShownEscaped) {
  // The first cell is 4 + 3 + 6 + 3 = 16 characters once escaped, so NAME gets 14 spaces to reach
  // 18. The header is upper-cased before escaping, or the x of its escape would change too. In the
  // nested case the first row's scalar makes x a column, and the second row's object is then
  // written into it.
  struct Case {
    const char* name;
    std::string body, want;
  } cases[] = {
      {"cell", R"([{"name": "\u001b[2J\u009b31m", "id": 1}])",
       "NAME" "              ID\n"
       R"(\x1b[2J\u009b31m)" "  1\n"},
      {"header", R"([{"\u001bx": "v"}])", R"(\x1bX)" "\nv\n"},
      {"nested cell", R"([{"name": "n", "x": 1}, {"name": "m", "x": {"b": {"c": "\u0007"}}}])",
       "NAME  X\nn     1\nm     map[b:map[c:\\a]]\n"},
      {"DEL and lone CR", R"([{"name": "a\u007fb\rc"}])", "NAME\n" R"(a\x7fb\rc)" "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(table(c.body), c.want);
  }
}

// The three characters of the first name take nine bytes but count as three, so three spaces bring
// it to the column width of six.
TEST(WriteTable, WidthsCountCodePoints) {
  EXPECT_EQ(table(R"([{"name": "日本語", "id": 1}, {"name": "é", "id": 2}])"),
            "NAME  ID\n"
            "日本語   1\n"
            "é     2\n");
}

}  // namespace
}  // namespace ferno::output
