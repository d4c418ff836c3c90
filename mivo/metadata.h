#pragma once
// The metadata file ".mivo.json" that marks a target folder as managed, and names its owner and
// the content it holds.
#include <map>
#include <string>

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

struct MetadataRead {
  metadata value;
  bool present = false;  // something is at the folder's path
  bool valid = false;    // the metadata file was read and parsed
};

// A folder that is a symbolic link, or whose metadata file is one, is present but never valid: the
// installer does not look through links.
MetadataRead readMetadata(const std::string& folder);

}  // namespace mivo
