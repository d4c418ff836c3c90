#pragma once
// An HTTP header multimap. Names are stored in canonical capitalisation (content-type ->
// Content-Type), so look-ups ignore case; iteration is in ascending order of the canonical names.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ferno::http {

// "x-api-key" -> "X-Api-Key": first letter and every letter after a hyphen upper case, the rest lower
// case. A name holding a blank or a character that is not allowed in header names is returned as is.
std::string canonicalHeaderKey(std::string_view name);

// A non-empty run of the characters allowed in header names (letters, digits, !#$%&'*+-.^_`|~).
bool isHeaderName(std::string_view name);

class Header {
 public:
  using Map = std::map<std::string, std::vector<std::string>>;

  // Replaces every value of the name with `value`.
  void set(std::string_view name, std::string value);
  void add(std::string_view name, std::string value);
  void del(std::string_view name);
  // The first value, or "" when the name is absent.
  std::string get(std::string_view name) const;
  // All values, or nullptr when the name is absent.
  const std::vector<std::string>* values(std::string_view name) const;
  bool has(std::string_view name) const { return values(name) != nullptr; }

  bool empty() const { return map_.empty(); }
  const Map& entries() const { return map_; }
  Map::const_iterator begin() const { return map_.begin(); }
  Map::const_iterator end() const { return map_.end(); }

 private:
  Map map_;
};

}  // namespace ferno::http
