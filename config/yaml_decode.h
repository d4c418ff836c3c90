#pragma once
// Strict reading of yaml-cpp nodes into plain fields: a missing key or a null leaves the zero
// value, a node of the wrong kind throws YamlTypeError. Callers catch it (and yaml-cpp's own
// exceptions) at their boundary and turn it into an Error with yamlErrorText.
#include <cstdint>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <yaml-cpp/yaml.h>

namespace ferno::config::yamldecode {

struct YamlTypeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The node must be a mapping or null (a null reads as an empty mapping); `into` names the target.
void requireMapping(const YAML::Node& node, std::string_view into);
// The node must be a sequence or null.
void requireSequence(const YAML::Node& node, std::string_view into);
// The value under `key`, or an undefined node when the mapping lacks it.
YAML::Node field(const YAML::Node& mapping, const char* key);
// Whether the value is absent: missing key or null.
bool absent(const YAML::Node& node);

std::string readString(const YAML::Node& node);
bool readBool(const YAML::Node& node);
std::int64_t readInt64(const YAML::Node& node);
std::vector<std::string> readStrings(const YAML::Node& node);
std::map<std::string, std::string> readStringMap(const YAML::Node& node);

// The text of a caught exception from yaml-cpp or from the readers above.
std::string yamlErrorText(const std::exception& e);

}  // namespace ferno::config::yamldecode
