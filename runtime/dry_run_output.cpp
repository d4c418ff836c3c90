// The output record of the dry run, copied from the operation's output hints with the catalog's
// rules: members in record order, empty ones left out.
#include "runtime/dry_run.h"

namespace ferno::runtime {

// The text hints are converted to std::string, while pagination and streaming are copied only when
// their pointers are set; otherwise those members stay empty and writeDryRunOutput leaves their
// objects out.
DryRunOutput dryRunOutput(const OutputHints& hints) {
  DryRunOutput out;
  out.ListPath = std::string(hints.ListPath);
  out.DefaultColumns.assign(hints.DefaultColumns.begin(), hints.DefaultColumns.end());
  out.ResponseMediaType = std::string(hints.ResponseMediaType);
  if (hints.Pagination != nullptr) out.Pagination = *hints.Pagination;
  if (hints.Streaming != nullptr) out.Streaming = *hints.Streaming;
  return out;
}

// The outer object is written even when there is nothing to put in it: no hints give {}, and a
// list path of "items" alone gives {"list_path":"items"}.
void writeDryRunOutput(JsonWriter& w, const DryRunOutput& output) {
  auto optionalString = [&](std::string_view key, std::string_view value) {
    if (!value.empty()) w.key(key).string(value);
  };
  w.beginObject();
  optionalString("list_path", output.ListPath);
  if (!output.DefaultColumns.empty()) {
    w.key("default_columns").beginArray();
    for (const auto& column : output.DefaultColumns) w.string(column);
    w.endArray();
  }
  optionalString("response_media_type", output.ResponseMediaType);
  if (output.Pagination) {
    w.key("pagination").beginObject();
    // The strategy is written even when empty, unlike the optional names after it, so a pagination
    // object always has this member.
    w.key("strategy").string(output.Pagination->Strategy);
    optionalString("token_param", output.Pagination->TokenParam);
    optionalString("token_field", output.Pagination->TokenField);
    optionalString("limit_param", output.Pagination->LimitParam);
    w.endObject();
  }
  if (output.Streaming) {
    w.key("streaming").beginObject();
    w.key("strategy").string(output.Streaming->Strategy);
    w.endObject();
  }
  w.endObject();
}

}  // namespace ferno::runtime
