/*
 * Keeps header values in a map keyed by one spelling of the name, which every accessor derives
 * through canonicalHeaderKey before touching the map. Names with a disallowed character keep their
 * spelling, so those still match case-sensitively.
 */
#include "http/header.h"
#include "support/ascii.h"

#include <cstring>

namespace ferno::http {
namespace {

bool isTokenChar(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  // strchr also matches the terminating NUL, so without the zero test a NUL byte would pass as
  // allowed.
  return c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

}  // namespace

bool isHeaderName(std::string_view name) {
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (!isTokenChar(c)) return false;
  return true;
}

std::string canonicalHeaderKey(std::string_view name) {
  for (unsigned char c : name)
    if (!isTokenChar(c)) return std::string(name);
  std::string out(name);
  bool upper = true;
  for (char& c : out) {
    c = upper ? asciiUpper(c) : asciiLower(c);
    upper = c == '-';
  }
  return out;
}

void Header::set(std::string_view name, std::string value) {
  map_[canonicalHeaderKey(name)] = {std::move(value)};
}

void Header::add(std::string_view name, std::string value) {
  map_[canonicalHeaderKey(name)].push_back(std::move(value));
}

void Header::del(std::string_view name) { map_.erase(canonicalHeaderKey(name)); }

// An absent name and a present but empty value both give ""; has() tells them apart.
std::string Header::get(std::string_view name) const {
  const auto* v = values(name);
  return v && !v->empty() ? v->front() : std::string();
}

// The pointer refers into the map and dangles once del() removes the name.
const std::vector<std::string>* Header::values(std::string_view name) const {
  auto it = map_.find(canonicalHeaderKey(name));
  return it == map_.end() ? nullptr : &it->second;
}

}  // namespace ferno::http
