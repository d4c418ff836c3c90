#include "cli/flag_values.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "support/quote.h"

namespace ferno::cli::detail {

namespace {

bool needsCsvQuotes(std::string_view field) {
  if (field.empty()) return false;
  if (field.front() == ' ' || field.front() == '\t') return true;
  return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace

Result<std::vector<std::string>> parseCsv(std::string_view text) {
  std::vector<std::string> fields;
  if (text.empty()) return fields;
  std::size_t i = 0;
  while (true) {
    std::string field;
    if (i < text.size() && text[i] == '"') {
      const std::size_t open = i;
      ++i;
      while (true) {
        if (i >= text.size())
          return failf("parse error on line 1, column {}: extraneous or missing \" in quoted-field", open + 1);
        if (text[i] == '"') {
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
    if (i == text.size()) {
      fields.emplace_back();
      break;
    }
  }
  return fields;
}

std::string formatFloat(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  (void)ec;
  // buf holds "[-]d[.ddd]e[+-]xx": split into sign, digits and decimal exponent.
  std::string_view sci(buf, static_cast<std::size_t>(end - buf));
  const bool negative = sci.front() == '-';
  if (negative) sci.remove_prefix(1);
  const auto e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits.push_back(c);
  const int exp = std::atoi(std::string(sci.substr(e + 1)).c_str());

  std::string out = negative ? "-" : "";
  if (exp < -4 || exp >= 6) {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += exp < 0 ? "e-" : "e+";
    const int mag = exp < 0 ? -exp : exp;
    if (mag < 10) out += "0";
    out += std::to_string(mag);
  } else if (exp < 0) {
    out += "0." + std::string(static_cast<std::size_t>(-exp - 1), '0') + digits;
  } else if (static_cast<std::size_t>(exp) + 1 >= digits.size()) {
    out += digits + std::string(static_cast<std::size_t>(exp) + 1 - digits.size(), '0');
  } else {
    out += digits.substr(0, static_cast<std::size_t>(exp) + 1) + "." + digits.substr(static_cast<std::size_t>(exp) + 1);
  }
  return out;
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
