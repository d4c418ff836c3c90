#pragma once
// The metadata file ".mivo.json" that marks a target folder as managed, and names its owner and
// the content it holds.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "support/error.h"

namespace mivo {

inline constexpr const char* kMetadataFileName = ".mivo.json";

struct metadata {
  int schemaVersion = 1;
  std::string appId{};
  std::string skillName{};
  std::string source{};  // "bundled" or "github"
  std::string hash{};
  std::string sourceId{};
  std::string version{};
  std::map<std::string, std::string> provenance{};
};

// The file's text: two-space indentation, keys in record order, empty optional keys left out,
// a final newline.
std::string encodeMetadata(const metadata& m);

// Writes <folder>/.mivo.json with permissions 0644; an empty source is written as "bundled".
ferno::Status writeMetadata(const std::string& folder, const std::string& appID, const std::string& skillName,
                            const std::string& hash, const std::string& source, const std::string& sourceID,
                            const std::string& version, const std::map<std::string, std::string>& provenance);

// The record in a metadata file's text, when the text is one JSON object. Members of another type
// than the record's are left empty; schemaVersion and unknown keys are not examined.
std::optional<metadata> parseMetadata(std::string_view text);

struct MetadataRead {
  metadata value;
  bool present = false;  // something is at the folder's path
  bool valid = false;    // the metadata file was read and parsed
};

// A folder that is a symbolic link, or whose metadata file is anything but a regular file (a link,
// a folder, a pipe, a device), is present but never valid: the installer does not look through
// links, and nothing at the metadata path can make reading it wait.
MetadataRead readMetadata(const std::string& folder);

}  // namespace mivo
