#include "platform/linux/processes/process_memory.h"

#include <malloc.h>

namespace zelmar::platform::linux_host {

namespace {

// A fixed threshold also keeps the allocator from raising it after each large block it frees, which
// would move the next images into the heap.
constexpr int kSmallestMappedBlock = 256 * 1024;
constexpr int kHeaps = 2;

} // namespace

void configureAllocator() {
    mallopt(M_MMAP_THRESHOLD, kSmallestMappedBlock);
    mallopt(M_ARENA_MAX, kHeaps);
}

void returnFreedHeapToSystem() {
    malloc_trim(0);
}

} // namespace zelmar::platform::linux_host
