/*
 * Reads one occurrence of a list flag as a CSV record and writes lists back with the same quoting.
 * Parsing stops at the first malformed field and returns an error with its 1-based column, never a
 * partial list.
 */
#include "cli/flag_values.h"

#include <algorithm>

#include "support/quote.h"

namespace ferno::cli::detail {

namespace {

// A leading blank is quoted so that it stays visible; an empty field is written bare.
bool needsCsvQuotes(std::string_view field) {
  if (field.empty()) return false;
  if (field.front() == ' ' || field.front() == '\t') return true;
  return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace

Result<std::vector<std::string>> parseCsv(std::string_view text) {
  std::vector<std::string> fields;
  // Differs from a quoted empty text: "" in quotes gives one empty element.
  if (text.empty()) return fields;
  std::size_t i = 0;
  while (true) {
    std::string field;
    if (i < text.size() && text[i] == '"') {
      // Kept so that an unclosed quote is reported where it began.
      const std::size_t open = i;
      ++i;
      while (true) {
        if (i >= text.size())
          return failf("parse error on line 1, column {}: extraneous or missing \" in quoted-field", open + 1);
        if (text[i] == '"') {
          // A doubled quote stands for one: "a""b" reads as a"b.
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field.push_back('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field.push_back(text[i++]);
      }
      // Only a comma or the end may follow a closing quote; "a"b fails at column 4.
      if (i < text.size() && text[i] != ',')
        return failf("parse error on line 1, column {}: extraneous or missing \" in quoted-field", i + 1);
    } else {
      const std::size_t end = std::min(text.find(',', i), text.size());
      field.assign(text.substr(i, end - i));
      if (const auto quote = field.find('"'); quote != std::string::npos)
        return failf("parse error on line 1, column {}: bare \" in non-quoted-field", i + quote + 1);
      i = end;
    }
    fields.push_back(std::move(field));
    if (i >= text.size()) break;
    ++i;  // the comma
    // A trailing comma means one more empty field: "a," gives a and an empty text.
    if (i == text.size()) {
      fields.emplace_back();
      break;
    }
  }
  return fields;
}

std::string formatCsvList(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    const std::string& item = items[i];
    if (!needsCsvQuotes(item)) {
      out += item;
      continue;
    }
    out += '"';
    // Doubles inner quotes, the form parseCsv reads back.
    for (char c : item) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  out += ']';
  return out;
}

}  // namespace ferno::cli::detail
