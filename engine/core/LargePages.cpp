#include "core/LargePages.h"

#include <cstdint>
#include <sys/mman.h>

namespace {
constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
} // namespace

void PreferLargePages(const void* data, size_t bytes)
{
#if defined(MADV_HUGEPAGE)
    // Only whole large pages inside the table: the memory around it is not ours to advise.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kLargePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}
