/*
 * Hands out raw memory: on Linux, blocks from 16 MiB up are mapped directly, all others come from
 * operator new; failure throws std::bad_alloc.
 */
#include "platform/sheet/largememory.h"

#include <new>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace sheet {

namespace {
constexpr std::size_t kLargeBlock = std::size_t(16) << 20;
}

void* allocateLarge(std::size_t bytes) {
#ifdef __linux__
    if (bytes >= kLargeBlock) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        madvise(p, bytes, MADV_HUGEPAGE);   // a hint; refused where huge pages are off
        return p;
    }
#endif
    return ::operator new(bytes);
}

void freeLarge(void* p, std::size_t bytes) {
#ifdef __linux__
    // `bytes` must be the size allocated, as it alone picks between munmap and operator delete.
    if (bytes >= kLargeBlock) {
        munmap(p, bytes);
        return;
    }
#endif
    ::operator delete(p);
}

} // namespace sheet
