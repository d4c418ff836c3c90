/*
 * Turns the ownership record of a target folder into JSON and back. Except for schemaVersion,
 * which is written but not read, each key appears in both encodeMetadata and parseMetadata, so a
 * new field has to be added to both. Reading reports no error: installOrPlan decides from the two
 * flags whether a folder is free, its own or somebody else's.
 */
#include "mivo/metadata.h"

#include "mivo/file_io.h"
#include "mivo/paths.h"
#include "support/file_read.h"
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
  // Clears the path first, so the record is written as a new file and not into something already
  // there.
  if (auto ok = removeTree(path); !ok) return ok;
  return writeNewFile(path, encodeMetadata(m), 0644);
}

std::optional<metadata> parseMetadata(std::string_view text) {
  auto doc = ferno::decodeJSON(text);
  if (!doc || !doc->IsObject()) return std::nullopt;
  // A missing key and a value of another type look alike: {"appId": 7} gives an empty appId, which
  // matches no program with a non-empty AppID.
  auto str = [&](std::string_view key) {
    const rapidjson::Value* v = ferno::findMember(*doc, key);
    return v && v->IsString() ? std::string(ferno::stringOf(*v)) : std::string();
  };
  metadata m;
  m.appId = str("appId");
  m.skillName = str("skillName");
  m.source = str("source");
  m.hash = str("hash");
  m.sourceId = str("sourceId");
  m.version = str("version");
  if (const rapidjson::Value* p = ferno::findMember(*doc, "provenance"); p && p->IsObject())
    for (const auto* member : ferno::sortedMembers(*p))
      if (member->value.IsString()) m.provenance[std::string(ferno::stringOf(member->name))] = std::string(ferno::stringOf(member->value));
  return m;
}

MetadataRead readMetadata(const std::string& folder) {
  MetadataRead out;
  // exists follows links, so a dangling link would look absent. The second test makes it count as
  // present, and the installer does not take the path for a free one.
  if (!exists(folder) && !isSymlink(folder)) return out;
  out.present = true;
  if (isSymlink(folder)) return out;
  auto text = ferno::readRegularFileLimited(folder + "/" + kMetadataFileName, kMaxReadFileBytes);
  // Still present but not valid, which installOrPlan reports as "unmanaged" unless Force is set.
  if (!text) return out;
  auto parsed = parseMetadata(*text);
  if (!parsed) return out;
  out.value = std::move(*parsed);
  out.valid = true;
  return out;
}

}  // namespace mivo
