/*
 * Turns a record of who owns a skill folder and what it holds into JSON text, stores it in that
 * folder, and reads it back. Writing builds the record, encodes it and replaces the old file.
 * Reading reports through two flags rather than an error, so a caller can tell an absent folder
 * from one without readable metadata.
 */
#include "mivo/metadata.h"

#include "mivo/file_io.h"
#include "mivo/paths.h"
#include "support/json_value.h"
#include "support/json_writer.h"

namespace mivo {

std::string encodeMetadata(const metadata& m) {
  ferno::JsonWriter w(ferno::JsonStyle::Indented);
  w.beginObject();
  w.key("schemaVersion").integer(m.schemaVersion);
  w.key("appId").string(m.appId);
  w.key("skillName").string(m.skillName);
  w.key("source").string(m.source.empty() ? "bundled" : m.source);
  w.key("hash").string(m.hash);
  // Empty optional fields are left out; readMetadata gives "" for a missing key, so they come back
  // unchanged.
  if (!m.sourceId.empty()) w.key("sourceId").string(m.sourceId);
  if (!m.version.empty()) w.key("version").string(m.version);
  if (!m.provenance.empty()) {
    w.key("provenance").beginObject();
    for (const auto& [k, v] : m.provenance) w.key(k).string(v);
    w.endObject();
  }
  w.endObject().newline();
  return w.take();
}

ferno::Status writeMetadata(const std::string& folder, const std::string& appID, const std::string& skillName,
                            const std::string& hash, const std::string& source, const std::string& sourceID,
                            const std::string& version, const std::map<std::string, std::string>& provenance) {
  metadata m{.appId = appID,
             .skillName = skillName,
             .source = source,
             .hash = hash,
             .sourceId = sourceID,
             .version = version,
             .provenance = provenance};
  const std::string path = folder + "/" + kMetadataFileName;
  // Whatever holds the name goes first; if that removal fails, its error is returned and nothing
  // is written.
  if (auto ok = removeTree(path); !ok) return ok;
  return writeNewFile(path, encodeMetadata(m), 0644);
}

MetadataRead readMetadata(const std::string& folder) {
  MetadataRead out;
  // exists follows links, so a dangling link looks absent to it; isSymlink catches that case and
  // the folder still counts as present.
  if (!exists(folder) && !isSymlink(folder)) return out;
  out.present = true;
  const std::string path = folder + "/" + kMetadataFileName;
  if (isSymlink(folder) || isSymlink(path)) return out;
  auto text = readWholeFile(path);
  if (!text) return out;
  auto doc = ferno::decodeJSON(*text);
  if (!doc || !doc->IsObject()) return out;
  // A missing key or a value that isn't a string becomes "", so valid promises a JSON object, not
  // filled fields.
  auto str = [&](std::string_view key) {
    const rapidjson::Value* v = ferno::findMember(*doc, key);
    return v && v->IsString() ? std::string(ferno::stringOf(*v)) : std::string();
  };
  out.value.appId = str("appId");
  out.value.skillName = str("skillName");
  out.value.source = str("source");
  out.value.hash = str("hash");
  out.value.sourceId = str("sourceId");
  out.value.version = str("version");
  if (const rapidjson::Value* p = ferno::findMember(*doc, "provenance"); p && p->IsObject())
    for (const auto* member : ferno::sortedMembers(*p))
      if (member->value.IsString()) out.value.provenance[std::string(ferno::stringOf(member->name))] = std::string(ferno::stringOf(member->value));
  out.valid = true;
  return out;
}

}  // namespace mivo
