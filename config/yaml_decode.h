#pragma once
// Strict reading of YAML nodes into plain fields: a missing key or a null leaves the zero value, a
// node of the wrong kind throws YamlTypeError. Callers catch it at their boundary and turn it into an
// Error. No message quotes a value from the document: the hosts file holds secrets.
#include <cstdint>
#include <exception>
#include <utility>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "config/yaml_document.h"

namespace ferno::config::yamldecode {

// A node of the wrong kind: "yaml: line <n>: [key <key>: ]cannot unmarshal <kind> into <type>".
class YamlTypeError : public std::exception {
 public:
  YamlTypeError(int line, std::string found, std::string into);
  // Names the key whose value did not fit, unless a key nearer to the value is named already.
  void nameKey(std::string_view key);
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  void compose();

  int line_;
  std::string found_;
  std::string into_;
  std::string key_{};
  std::string text_{};
};

// The node must be a mapping or null (a null reads as an empty mapping); `into` names the target.
void requireMapping(const YamlNode& node, std::string_view into);
// The node must be a sequence or null.
void requireSequence(const YamlNode& node, std::string_view into);
// The value under `key`, or an undefined node when the mapping lacks it.
const YamlNode& field(const YamlNode& mapping, const char* key);
// Whether the value is absent: missing key or null.
bool absent(const YamlNode& node);

// read(field(mapping, key)), with `key` named in the YamlTypeError it may throw.
template <class Read>
auto readField(const YamlNode& mapping, const char* key, Read read) -> decltype(read(std::declval<const YamlNode&>())) {
  try {
    return read(field(mapping, key));
  } catch (YamlTypeError& e) {
    e.nameKey(key);
    throw;
  }
}

std::string readString(const YamlNode& node);
bool readBool(const YamlNode& node);
std::int64_t readInt64(const YamlNode& node);
std::vector<std::string> readStrings(const YamlNode& node);
std::map<std::string, std::string> readStringMap(const YamlNode& node);

inline void readInto(const YamlNode& node, std::string& out) { out = readString(node); }
inline void readInto(const YamlNode& node, bool& out) { out = readBool(node); }
inline void readInto(const YamlNode& node, std::int64_t& out) { out = readInt64(node); }
inline void readInto(const YamlNode& node, std::vector<std::string>& out) { out = readStrings(node); }
inline void readInto(const YamlNode& node, std::map<std::string, std::string>& out) { out = readStringMap(node); }

// One plain field of a record T: its key in the mapping and the member it is read into.
template <class T>
struct FieldOf {
  const char* key;
  std::variant<std::string T::*, bool T::*, std::int64_t T::*, std::vector<std::string> T::*,
               std::map<std::string, std::string> T::*>
      member;
};

// Reads the mapping `node` (or null) into `out` through `fields`, naming the key of a value of the
// wrong kind; keys not listed are ignored, a listed key missing or null gives its member the zero
// value. `into` names T when the node is not a mapping.
template <class T, class Fields = std::initializer_list<FieldOf<T>>>
void readFields(const YamlNode& node, std::string_view into, T& out, const Fields& fields) {
  requireMapping(node, into);
  for (const FieldOf<T>& f : fields)
    std::visit(
        [&](auto member) { readField(node, f.key, [&](const YamlNode& value) { readInto(value, out.*member); }); },
        f.member);
}

}  // namespace ferno::config::yamldecode
