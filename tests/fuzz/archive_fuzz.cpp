// A downloaded release archive: the program is found among the entry names (a zip's own record of
// each entry's type read too) and written out, then checked for being a program for this machine;
// the entry names themselves are never used as paths.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "ferno/update_checks.h"
#include "ferno/update_payload.h"
#include "ferno/update_zip_types.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char path[] = "/tmp/vorn-fuzz-archive-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) std::abort();
  for (size_t done = 0; done < size;) {
    ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) std::abort();
    done += static_cast<size_t>(n);
  }
  close(fd);
  (void)ferno::zipEntryTypes(path);
  (void)ferno::checkExecutableForThisMachine(path);
  for (auto extract : {&ferno::extractTarGzBinary, &ferno::extractZipBinary}) {
    auto payload = extract(path, "vorn");
    if (!payload) continue;
    (void)ferno::checkExecutableForThisMachine(*payload);
    std::remove(payload->c_str());
  }
  std::remove(path);
  return 0;
}
