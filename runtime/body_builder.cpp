/*
 * Builds the JSON request body from --set style entries, a file and a command's body template.
 * Each builder starts from a document (an empty object, the file or the template), writes values
 * into it by dotted path and encodes it at the end. applySets is the step they share, and it stops
 * at the first bad entry. Values are created with the target document's allocator, except the
 * envelope's file value, whose own document has to live until the encoding is done.
 */
#include "runtime/body_builder.h"

#include "runtime/body_json.h"
#include "support/ascii.h"
#include "support/file_read.h"
#include "support/in_stream.h"
#include "support/json_value.h"
#include "support/number_parse.h"
#include "support/quote.h"

namespace ferno::runtime {

namespace {

bool isBlank(std::string_view s) { return trimAsciiSpace(s).empty(); }

// Applies every --set entry (inferred values), then every --set-json entry (JSON documents), then
// every --set-str entry (texts), each key under `prefix` when that is not empty.
Status applySets(rapidjson::Document& doc, std::string_view prefix, const std::vector<std::string>& sets,
                 const std::vector<std::string>& setStrs, const std::vector<std::string>& setJSONs) {
  auto& allocator = doc.GetAllocator();
  // Each entry's key and the value `make` gives its value text.
  auto apply = [&](const std::string& raw, std::string_view flagName, auto make) -> Status {
    auto entry = parseSet(raw, flagName);
    if (!entry) return fail(entry.error());
    auto value = make(raw, entry->value);
    if (!value) return fail(value.error());
    // With prefix "spec" the entry "alias=ci" lands at "spec.alias"; without a prefix it lands at
    // "alias".
    std::string key = prefix.empty() ? entry->key : std::string(prefix) + "." + entry->key;
    return setNestedPath(doc, key, std::move(*value), allocator);
  };
  auto inferred = [&](const std::string&, const std::string& text) -> Result<rapidjson::Value> {
    return inferValue(text, allocator);
  };
  auto decoded = [&](const std::string& raw, const std::string& text) -> Result<rapidjson::Value> {
    auto parsed = decodeJSON(text);
    if (!parsed) return failf("invalid --set-json {}: {}", quote(raw), parsed.error().text());
    rapidjson::Value value;
    // A deep copy, because `parsed` frees its memory when this lambda returns and the value has to
    // live as long as `doc`.
    value.CopyFrom(*parsed, allocator);
    return value;
  };
  auto text = [&](const std::string&, const std::string& value) -> Result<rapidjson::Value> {
    return jsonString(value, allocator);
  };
  for (const auto& raw : sets)
    VORN_TRY(apply(raw, "--set", inferred));
  for (const auto& raw : setJSONs)
    VORN_TRY(apply(raw, "--set-json", decoded));
  for (const auto& raw : setStrs)
    VORN_TRY(apply(raw, "--set-str", text));
  return {};
}

}  // namespace

Result<std::string> ReadBody(std::string_view path, InStream& in) {
  // "-" selects standard input; both sources have the same size limit.
  if (path == "-") return readStreamLimited(in, "standard input", kMaxInputFileBytes);
  return readFileLimited(std::string(path), kMaxInputFileBytes);
}

Result<SetEntry> parseSet(std::string_view entry, std::string_view flagName) {
  // The first "=" splits, so "q=a=b" gives the value "a=b", and "q=" gives an empty text rather
  // than an error.
  auto eq = entry.find('=');
  if (eq == std::string_view::npos) return failf("invalid {} {} (expected key=value)", flagName, quote(entry));
  if (eq == 0) return failf("invalid {} {} (empty key)", flagName, quote(entry));
  return SetEntry{std::string(entry.substr(0, eq)), std::string(entry.substr(eq + 1))};
}

// The order decides the type: integers are tried before floats, so "100" stays an integer and
// "1.5" becomes a double. Whatever matches nothing is a string, including "{}"; only the exact
// text "[]" makes an array. An allocator is needed just for that string.
rapidjson::Value inferValue(std::string_view text, JSONAllocator& allocator) {
  if (text == "null") return rapidjson::Value();
  if (text == "true") return rapidjson::Value(true);
  if (text == "false") return rapidjson::Value(false);
  if (text == "[]") return rapidjson::Value(rapidjson::kArrayType);
  if (auto i = parseInt64(text)) return rapidjson::Value(*i);
  if (auto d = parseFloat64(text)) return rapidjson::Value(*d);
  return jsonString(text, allocator);
}

Result<std::string> buildBodyFromSet(const std::vector<std::string>& sets, const std::vector<std::string>& setStrs,
                                     const std::vector<std::string>& setJSONs) {
  // The root has to be an object for keys to be set on it.
  rapidjson::Document doc(rapidjson::kObjectType);
  VORN_TRY(applySets(doc, "", sets, setStrs, setJSONs));
  return encodeBodyJSON(doc);
}

Result<std::string> buildBodyOnFile(std::string_view file, const std::vector<std::string>& sets,
                                    const std::vector<std::string>& setStrs,
                                    const std::vector<std::string>& setJSONs) {
  // A blank file is an error here, unlike in buildEnvelopeBody, because there is no object to add
  // entries to.
  if (isBlank(file)) return fail("--file must hold a JSON object to combine with --set or --set-str");
  auto doc = decodeJSON(file);
  if (!doc) return fail(wrap(doc.error(), "invalid --file JSON"));
  if (!doc->IsObject()) return fail("--file must hold a JSON object to combine with --set or --set-str");
  // The file is the base, and the entries are applied on top of its members.
  VORN_TRY(applySets(*doc, "", sets, setStrs, setJSONs));
  return encodeBodyJSON(*doc);
}

// Layers the body in a fixed order: template, file, variables, then the --set family. Everything
// but the template goes under `mergePath`, or at the root when that is empty.
Result<std::string> buildEnvelopeBody(std::string_view bodyTemplate, std::string_view mergePath,
                                      const std::map<std::string, OperationValue>& variables,
                                      const std::vector<std::string>& sets,
                                      const std::vector<std::string>& setStrs, std::string_view file,
                                      bool fileGiven, const std::vector<std::string>& setJSONs) {
  auto decoded = decodeJSON(bodyTemplate);
  // Turned into an error of the same Result, so that a template of the wrong kind and one that
  // does not parse get the same wrapping below.
  if (decoded && !decoded->IsObject()) decoded = fail("the template is not a JSON object");
  if (!decoded) return fail(wrap(decoded.error(), "invalid request body template"));
  rapidjson::Document& doc = *decoded;
  auto& allocator = doc.GetAllocator();

  // Holds the file's values, which are moved into the body rather than copied (a copy recurses as
  // deep as the file nests): it must outlive the encoding below.
  rapidjson::Document fileDoc;
  if (fileGiven) {
    // The file is placed as one whole value, which needs a path to go to.
    if (mergePath.empty()) return fail("--file is not supported for this command's body template");
    rapidjson::Value fileValue;  // a blank file stands for null
    if (!isBlank(file)) {
      auto parsed = decodeJSON(file);
      if (!parsed) return fail(wrap(parsed.error(), "invalid --file JSON"));
      fileDoc = std::move(*parsed);
      fileValue = static_cast<rapidjson::Value&>(fileDoc);  // a move: the memory stays with fileDoc
    }
    // Has to come before the variables and entries, which set members below this same path.
    VORN_TRY(setNestedPath(doc, mergePath, std::move(fileValue), allocator));
  }

  for (const auto& [name, value] : variables) {
    // With merge path "data" the variable "id" is written to "data.id". The map yields names in
    // sorted order, so the result does not depend on the order of the flags.
    std::string key = mergePath.empty() ? name : std::string(mergePath) + "." + name;
    VORN_TRY(setNestedPath(doc, key, toJSONValue(value, allocator), allocator));
  }

  VORN_TRY(applySets(doc, mergePath, sets, setStrs, setJSONs));
  return encodeBodyJSON(doc);
}

}  // namespace ferno::runtime
