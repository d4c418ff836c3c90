#include "runtime/paginate.h"

#include <optional>

#include "http/client.h"
#include "runtime/body_json.h"
#include "runtime/nested_path.h"
#include "support/json_value.h"
#include "support/json_writer.h"
#include "support/large_buffer.h"
#include "support/text.h"

namespace ferno::runtime {
namespace {

constexpr std::string_view kEndCursorSuffix = ".endCursor";

// The page decoded once; every field read of one page goes through it.
std::optional<rapidjson::Document> decodePage(std::string_view page) {
  // A page that does not decode becomes nullopt rather than an error; the readers below then find
  // no items in it, and paging stops there with what was gathered before.
  auto doc = decodeJSON(page);
  if (!doc) return std::nullopt;
  return std::move(*doc);
}

// The list of a page: the page itself when the list path is empty, else the array at the list path
// of the page object; nullptr when there is none.
const rapidjson::Value* listOf(const std::optional<rapidjson::Document>& page, std::string_view listPath) {
  if (!page) return nullptr;
  const rapidjson::Value* list = nullptr;
  if (listPath.empty()) {
    list = &*page;
  } else if (page->IsObject()) {
    list = getNestedPath(*page, listPath);
  }
  return list != nullptr && list->IsArray() ? list : nullptr;
}

// The merged array "[item,item,...]" (or "null" without items) inside the object the list path
// names, or alone without one.
Result<std::string> wrapMergedArray(std::string array, std::string_view listPath) {
  if (listPath.empty()) return array;
  // The object around the list holds nothing but the path to it, so the list is written into the
  // place of a marker text rather than decoded again.
  static constexpr std::string_view kMarker = "\x01vorn-merged-items\x01";
  rapidjson::Document doc(rapidjson::kObjectType);
  rapidjson::Value marker(kMarker.data(), static_cast<rapidjson::SizeType>(kMarker.size()), doc.GetAllocator());
  if (auto ok = setNestedPath(doc, listPath, std::move(marker), doc.GetAllocator()); !ok) return fail(ok.error());
  std::string quotedMarker;
  appendJSONString(quotedMarker, kMarker);
  const std::string around = toJSON(doc, JsonStyle::Compact, JsonNumbers::Float64);
  const std::size_t at = around.find(quotedMarker);
  // The text around the list goes into the list's own buffer (which has room to spare), so that the
  // merged answer is never held twice.
  array.insert(0, around, 0, at);
  array.append(around, at + quotedMarker.size());
  return array;
}

// The value at `path` in the page object; nullptr for an empty path, a page that is not an object
// or nothing there.
const rapidjson::Value* fieldOf(const std::optional<rapidjson::Document>& page, std::string_view path) {
  if (path.empty() || !page || !page->IsObject()) return nullptr;
  return getNestedPath(*page, path);
}

// The text at `path` in the page object; "" when missing or not a text.
std::string stringField(const std::optional<rapidjson::Document>& page, std::string_view path) {
  const rapidjson::Value* v = fieldOf(page, path);
  return v != nullptr && v->IsString() ? std::string(stringOf(*v)) : std::string();
}

// The boolean at `path` in the page object and true; {false, false} when missing or not a boolean.
std::pair<bool, bool> boolField(const std::optional<rapidjson::Document>& page, std::string_view path) {
  const rapidjson::Value* v = fieldOf(page, path);
  if (v == nullptr || !v->IsBool()) return {false, false};
  return {v->GetBool(), true};
}

// Where a body-cursor page says whether another page follows: beside the end cursor.
std::string hasNextPagePath(std::string_view tokenField) {
  // The field "pageInfo.endCursor" gives "pageInfo.hasNextPage"; a field without that ending gets
  // the name appended, so "next" gives "next.hasNextPage".
  std::string_view base = tokenField;
  if (base.size() >= kEndCursorSuffix.size() && base.ends_with(kEndCursorSuffix))
    base.remove_suffix(kEndCursorSuffix.size());
  return std::string(base) + ".hasNextPage";
}

}  // namespace

std::string setQueryParam(std::string_view pathWithQuery, std::string_view name, std::string_view value) {
  const auto question = pathWithQuery.find('?');
  // Without a "?", `question` is npos and substr takes the whole path: "/items" with cursor "a"
  // becomes "/items?cursor=a".
  std::string_view base = pathWithQuery.substr(0, question);
  http::FormValues query;
  if (question != std::string_view::npos) {
    if (auto decoded = http::decodeForm(pathWithQuery.substr(question + 1))) query = std::move(*decoded);
  }
  // Assigning a one-element list replaces earlier values of the name, so cursors do not pile up
  // from page to page.
  query[std::string(name)] = {std::string(value)};
  return std::string(base) + "?" + http::encodeForm(query);
}

Result<std::string> setBodyParam(const http::BodyValue& body, std::string_view path, std::string_view token) {
  if (path.empty()) return fail("pagination token body path is empty");
  rapidjson::Document doc;
  if (const auto* raw = std::get_if<http::RawBody>(&body)) {
    auto decoded = decodeJSON(raw->bytes);
    if (!decoded) return fail(wrap(decoded.error(), "pagination body is not JSON"));
    if (!decoded->IsObject()) return fail(wrap(Error("the JSON value is not an object"), "pagination body is not JSON"));
    doc = std::move(*decoded);
  } else if (const auto* json = std::get_if<http::JSONBody>(&body); json != nullptr && json->doc && json->doc->IsObject()) {
    doc.CopyFrom(*json->doc, doc.GetAllocator());
  } else {
    return fail("pagination body must be JSON");
  }
  rapidjson::Value cursor(token.data(), static_cast<rapidjson::SizeType>(token.size()), doc.GetAllocator());
  if (auto ok = setNestedPath(doc, path, std::move(cursor), doc.GetAllocator()); !ok) return fail(ok.error());
  return encodeBodyJSON(doc);
}

Result<std::string> PaginateAll(const Context& ctx, std::string_view host, std::string_view method,
                                std::string_view pathWithQuery, const http::BodyValue& body,
                                std::string_view listPath, int pageLimit, const http::ClientOptions& given,
                                const PaginationHint& hint, ModeProgress* progress) {
  ModeProgressScope progressScope(progress);
  // Every page over one connection.
  const http::ClientOptions client = http::withOwnTransport(given);
  if (pageLimit < 1) pageLimit = kDefaultPageLimit;
  std::string path(pathWithQuery);
  http::BodyValue currentBody = body;
  // The items are written one after another into the merged array as their pages arrive: one
  // buffer, no text of its own per item.
  std::string merged = "[";
  // Room from the start that the allocator maps on its own (only what is written takes memory):
  // buffers outgrown on the heap would stay there, a few times the answer's size in all.
  merged.reserve(std::size_t{256} << 10);
  std::size_t items = 0;
  std::int64_t offset = 0;

  int pages = 0;
  for (; pages < pageLimit; ++pages) {
    auto bytes = http::DoRaw(ctx, host, method, path, currentBody, client);
    if (!bytes) return fail(bytes.error());
    const auto page = decodePage(*bytes);
    const rapidjson::Value* list = listOf(page, listPath);
    if (list == nullptr || list->Empty()) break;
    const size_t count = list->Size();
    if (merged.capacity() < merged.size() + bytes->size()) reserveLargeBuffer(merged, 2 * (merged.size() + bytes->size()));
    for (const auto& element : list->GetArray()) {
      if (items++) merged.push_back(',');
      merged += toJSON(element, JsonStyle::Compact, JsonNumbers::Float64);
    }
    if (progress != nullptr) progress->pagesFetched(pages + 1, items);

    if (hint.Strategy == "cursor") {
      std::string cursor = stringField(page, hint.TokenField);
      if (cursor.empty()) break;
      path = setQueryParam(pathWithQuery, hint.TokenParam, cursor);
    } else if (hint.Strategy == "offset") {
      // The parameter counts items, not pages.
      offset += static_cast<std::int64_t>(count);
      path = setQueryParam(pathWithQuery, hint.TokenParam, std::to_string(offset));
    } else if (hint.Strategy == "body-cursor") {
      auto [hasNext, isBool] = boolField(page, hasNextPagePath(hint.TokenField));
      if (isBool && !hasNext) break;
      std::string cursor = stringField(page, hint.TokenField);
      if (cursor.empty()) break;
      auto next = setBodyParam(currentBody, hint.TokenParam, cursor);
      if (!next) return fail(next.error());
      currentBody = http::RawBody{std::move(*next)};
    } else {
      break;
    }
  }
  // Every way out but the limit breaks before the count; at the limit the last page had items.
  if (pages == pageLimit && progress != nullptr) progress->pageLimitReached(pages);
  if (items == 0) return wrapMergedArray("null", listPath);
  merged.push_back(']');
  return wrapMergedArray(std::move(merged), listPath);
}

}  // namespace ferno::runtime
