/*
 * Replaces the global new and delete with malloc and free, adding one per allocation to the count
 * that the thread's pointer names, if any. A HeapAllocations object aims that pointer at its own
 * count and puts the earlier one back when it ends. Nested objects must therefore end in reverse
 * order on the thread that made them, and only the innermost counts.
 */
#include "support/heap_allocations.h"

#include <cstdlib>
#include <new>
#include <utility>

namespace {

thread_local std::size_t* countedAllocations = nullptr;

void* allocate(std::size_t size, bool throws) {
    if (countedAllocations != nullptr) {
        ++*countedAllocations;
    }
    // malloc(0) may return null, which would look like a failure, so a zero size asks for one
    // byte.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr && throws) {
        throw std::bad_alloc();
    }
    return block;
}

} // namespace

namespace zelmar::test_support {

HeapAllocations::HeapAllocations() : previous_(std::exchange(countedAllocations, &count_)) {}

HeapAllocations::~HeapAllocations() {
    countedAllocations = previous_;
}

} // namespace zelmar::test_support

void* operator new(std::size_t size) {
    return allocate(size, true);
}
void* operator new[](std::size_t size) {
    return allocate(size, true);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, false);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, false);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
