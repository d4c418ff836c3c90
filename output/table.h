#pragma once
// The table format: rows from the response, a handful of columns, one aligned line per row.
#include <set>
#include <string>
#include <string_view>
#include <vector>
#include <rapidjson/document.h>

#include "output/render_hints.h"
#include "support/error.h"
#include "support/out_stream.h"

namespace ferno::output {

using Rows = std::vector<const rapidjson::Value*>;  // each row is an object of the document

// The column paths preferred by the automatic choice, in order.
const std::vector<std::string>& preferredColumns();

// Renders `body` as a table; falls back to renderJSON when there are no rows or no columns, and
// writes a body that is not JSON unchanged (it may be a file being saved). Headers and cells show
// control characters escaped; tabs and line feeds in them stay.
Status renderTable(std::string_view body, OutStream& out, const RenderHints& hints);

// The rows of a document: the object elements of an array document, of the "items" array of an
// object document (or the object itself), or of the array that `listPath` leads to.
Rows extractRows(const rapidjson::Value& document, std::string_view listPath);
// The columns: the DefaultColumns present in the rows, else the automatic choice.
std::vector<std::string> chooseColumns(const Rows& rows, const RenderHints& hints);
// The automatic choice: preferred paths first, then the others; at most six, two levels deep.
std::vector<std::string> pickColumns(const Rows& rows);
// Adds the dotted paths of the scalar members of `value` (objects walked while shallower than
// `depthLimit`) to `paths`.
void collectPaths(const rapidjson::Value& value, std::string_view prefix, int depthLimit,
                  std::set<std::string>& paths);
// The cell text of `row` at a dotted column path ("" when the path is missing).
std::string lookupPath(const rapidjson::Value& row, std::string_view path);
// The cell text of one value.
std::string stringify(const rapidjson::Value& value);
// The header of a column: the last path element, upper-cased.
std::string columnHeader(std::string_view path);
// The header line and one line per row, aligned.
// With a palette the header line is in its header colour.
Status writeTable(const std::vector<std::string>& columns, const Rows& rows, OutStream& out,
                  const Palette* colour = nullptr);

}  // namespace ferno::output
