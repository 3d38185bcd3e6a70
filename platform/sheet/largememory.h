#pragma once
// Memory for large blocks of cells or records. Faulting in hundreds of megabytes page by page
// costs more than filling them; a large block asks the system for huge pages where it offers
// them. Small blocks come from the usual heap.

#include <cstddef>

namespace sheet {

void* allocateLarge(std::size_t bytes);
void freeLarge(void* p, std::size_t bytes);

template <class T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(allocateLarge(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { freeLarge(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const LargeAllocator<U>&) const { return true; }
};

} // namespace sheet
