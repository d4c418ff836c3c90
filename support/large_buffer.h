#pragma once
// Buffers of a megabyte or more that are filled once from start to end (an answer's body, the parts
// of a rendered list). Where the system hands out 2 MB pages only on request, such a buffer is asked
// for them: one page fault per 2 MB instead of one per 4 KB, which on a virtual machine is most of
// the cost of touching the memory.
#include <cstddef>
#include <string>
#include <vector>

namespace ferno {

// Below this a buffer is left as the allocator gives it.
inline constexpr std::size_t kLargeBufferBytes = std::size_t{1} << 20;

// How many bytes to ask the allocator for so that an allocation of at least `bytes` spans whole
// 2 MB pages (the system then places such a mapping on a 2 MB boundary, and no 4 KB pages are left
// at its ends). `bytes` itself when below kLargeBufferBytes.
std::size_t largeAllocationBytes(std::size_t bytes);

// Asks for 2 MB pages for the memory of [data, data + size) (whole 2 MB pages inside it get them).
// Does nothing for a range below kLargeBufferBytes or where the system has no such request.
void adviseLargePages(const void* data, std::size_t size);

// Reserves room for at least `bytes` characters in `buffer`, as largeAllocationBytes and
// adviseLargePages describe. A buffer that already has the room is left alone.
void reserveLargeBuffer(std::string& buffer, std::size_t bytes);

// The same for a vector of `count` elements.
template <typename T>
void reserveLargeBuffer(std::vector<T>& buffer, std::size_t count) {
  if (buffer.capacity() >= count) return;
  const std::size_t bytes = largeAllocationBytes(count * sizeof(T));
  buffer.reserve(bytes / sizeof(T) < count ? count : bytes / sizeof(T));
  adviseLargePages(buffer.data(), count * sizeof(T));
}

}  // namespace ferno
