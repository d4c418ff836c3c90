/*
 * Generates the benchmarks' JSON input from the record index alone, so equal counts give equal
 * text from run to run.
 */
#include "bench/list_fixture.h"

#include <fmt/format.h>

namespace ferno::bench {

std::string listAnswer(std::size_t records) {
  std::string out = "[";
  // Slightly more than a record's usual size, plus the two brackets, so the string seldom has to
  // grow while it is timed or filled.
  out.reserve(records * 380 + 2);
  for (std::size_t i = 0; i < records; ++i) {
    if (i) out += ',';
    // The backslashes are literal in a raw string, so the JSON itself contains escapes to decode.
    // Record 4 is active, with quota_max 1004, rate 1.33 and region-us.
    fmt::format_to(std::back_inserter(out),
                   R"({{"key_id":"key-{:08}","org_id":"org-{:04}","alias":"client \"{}\" <test>","active":{},)"
                   R"("quota_max":{},"quota_remaining":{},"rate":{:.2f},"per":60,"expires":{},)"
                   R"("tags":["tier-{}","region-{}"],)"
                   R"("access_rights":{{"api-{}":{{"api_name":"API number {}","versions":["Default","v{}"]}}}},)"
                   R"("meta_data":{{"owner":"team-{}@example.com","note":"line one\nline two \u00e9\u4e2d"}}}})",
                   i, i % 1000, i, i % 3 ? "true" : "false", 1000 + i % 5000, i % 1000, static_cast<double>(i % 97) / 3.0,
                   1700000000 + i, i % 4, i % 2 ? "eu" : "us", i % 50, i % 50, i % 3, i % 200);
  }
  out += ']';
  return out;
}

}  // namespace ferno::bench
