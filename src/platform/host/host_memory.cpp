// Host memory behind the program's large tables: large pages asked for, so
// that a big menu tree costs a few page faults instead of one every 4 KB.
#include <sys/mman.h>
#include <cstdint>
#include "platform/pc.h"

namespace {

constexpr uintptr_t LargePage = uintptr_t(1) << 21;

}  // namespace

void PcAdviseLargePages(void* block, size_t size) {
  uintptr_t start = (reinterpret_cast<uintptr_t>(block) + LargePage - 1) & ~(LargePage - 1);
  uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(LargePage - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}
