#include "support/large_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace ferno {
namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;
// What the allocator adds to a request for its own bookkeeping (and a string for its terminator),
// rounded up: a request this much below a multiple of kLargePage is mapped as exactly that multiple.
constexpr std::size_t kAllocatorSlack = 64;
// MADV_COLLAPSE (Linux 6.1 on), which the C library's headers do not name yet; older systems refuse
// it, which changes nothing.
constexpr int kCollapse = 25;

}  // namespace

std::size_t largeAllocationBytes(std::size_t bytes) {
  if (bytes < kLargeBufferBytes) return bytes;
  const std::size_t pages = (bytes + kAllocatorSlack + kLargePage - 1) / kLargePage;
  return pages * kLargePage - kAllocatorSlack;
}

void adviseLargePages(const void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
  if (data == nullptr || size < kLargeBufferBytes) return;
  static const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<std::uintptr_t>(data);
  // From the start of the mapping the allocation sits in: a mapping placed on a 2 MB boundary then
  // gets a large page from its very first byte.
  const std::uintptr_t start = first & ~(pageSize - 1);
  // Up to the end of the last page: the allocation owns it whole (or advice on a neighbour's part
  // of it does no harm).
  const std::uintptr_t end = (first + size + pageSize - 1) & ~(pageSize - 1);
  if (end <= start) return;
  ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
  // The allocator has already written its header into the first page, which made the first 2 MB a
  // run of small pages before the advice came. While that page is all it holds, it is made one
  // large page at once (where the system cannot, it stays as it was).
  if ((start & (kLargePage - 1)) == 0 && end - start >= kLargePage)
    ::madvise(reinterpret_cast<void*>(start), kLargePage, kCollapse);
#else
  (void)data;
  (void)size;
#endif
}

void reserveLargeBuffer(std::string& buffer, std::size_t bytes) {
  if (buffer.capacity() >= bytes) return;
  // The string adds one byte for its terminator.
  buffer.reserve(largeAllocationBytes(bytes + 1) - 1);
  // Only what was asked for: the last large page, which it fills only in part, stays small pages,
  // so that its unused rest takes no memory.
  adviseLargePages(buffer.data(), bytes);
}

}  // namespace ferno
