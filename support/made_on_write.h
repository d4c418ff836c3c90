#pragma once
// A part of an object that few instances set, kept behind a pointer and made on its first write, so
// that the many instances that set none stay small; reading a missing part reads an empty one.
#include <memory>

namespace ferno {

template <class T>
T& madeOnWrite(std::unique_ptr<T>& part) {
  if (!part) part = std::make_unique<T>();
  return *part;
}

template <class T>
const T& readOrEmpty(const std::unique_ptr<T>& part) {
  static const T kNone;
  return part ? *part : kNone;
}

}  // namespace ferno
