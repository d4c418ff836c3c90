#pragma once
// Where the program writes text: standard output and error, or a string where output is captured
// (tests, the verify checks). The program does not use iostreams: constructing any std::ostream
// builds the C++ locale with all its facets, which costs more than the rest of a short run.
#include <charconv>
#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>

namespace ferno {

// A byte sink with the few `<<` forms the program uses. A failed write is remembered, like a
// stream's badbit: later writes are dropped and good() stays false, so a run of writes is checked
// once. errno tells why, as the failing system call left it.
class OutStream {
 public:
  OutStream(const OutStream&) = delete;
  OutStream& operator=(const OutStream&) = delete;
  virtual ~OutStream() = default;

  OutStream& write(std::string_view text) {
    if (good_ && !text.empty()) good_ = append(text);
    return *this;
  }
  OutStream& write(const char* data, std::size_t size) { return write(std::string_view(data, size)); }
  OutStream& put(char c) { return write(std::string_view(&c, 1)); }
  // Passes on what is buffered; false once any write has failed.
  bool flush() {
    if (good_) good_ = sync();
    return good_;
  }
  bool good() const { return good_; }
  explicit operator bool() const { return good_; }
  // The descriptor written to, or -1 when the text goes elsewhere.
  virtual int descriptor() const { return -1; }

  OutStream& operator<<(std::string_view text) { return write(text); }
  OutStream& operator<<(const std::string& text) { return write(text); }
  OutStream& operator<<(const char* text) {
    if (!text) good_ = false;  // as a stream does
    return text ? write(std::string_view(text)) : *this;
  }
  template <std::same_as<char> C>
  OutStream& operator<<(C c) {
    return put(c);
  }
  // Integers in decimal. Anything else (bool, other character types, floating point, enums, paths)
  // has no form here on purpose: each call site says how it is written.
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, signed char> &&
             !std::same_as<T, unsigned char> && !std::same_as<T, char8_t> && !std::same_as<T, char16_t> &&
             !std::same_as<T, char32_t> && !std::same_as<T, wchar_t>)
  OutStream& operator<<(T value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return write(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }
  OutStream& operator<<(OutStream& (*manipulator)(OutStream&)) { return manipulator(*this); }
  template <class T>
  OutStream& operator<<(T) = delete;

 protected:
  OutStream() = default;
  // Takes all of `text`; false when it cannot (the stream then stays failed).
  virtual bool append(std::string_view text) = 0;
  virtual bool sync() { return true; }

 private:
  bool good_ = true;
};

// `out << flush` sends what is buffered on, as with a stream.
inline OutStream& flush(OutStream& out) {
  out.flush();
  return out;
}

// Text kept in a string.
class StringOutStream final : public OutStream {
 public:
  StringOutStream() = default;
  const std::string& str() const { return text_; }
  std::string take() { return std::move(text_); }
  void clear() { text_.clear(); }

 private:
  bool append(std::string_view text) override {
    text_.append(text);
    return true;
  }
  std::string text_;
};

// Text written to an open descriptor (not owned), gathered in `buffer` of `size` bytes (not owned)
// until it is full or flushed; pieces at least as large as the buffer go out directly, and with no
// buffer every piece does. Short and interrupted writes are continued.
class DescriptorOutStream final : public OutStream {
 public:
  DescriptorOutStream(int fd, char* buffer, std::size_t size) noexcept
      : fd_(fd), buffer_(buffer), size_(buffer ? size : 0) {}
  int descriptor() const override { return fd_; }
  // `other` is flushed before anything is written here, so that on a shared terminal or file an
  // error comes after the output written before it.
  void tie(OutStream* other) { tied_ = other; }

 private:
  bool append(std::string_view text) override;
  bool sync() override;

  int fd_;
  char* buffer_;
  std::size_t size_;
  std::size_t used_ = 0;
  OutStream* tied_ = nullptr;
};

}  // namespace ferno
