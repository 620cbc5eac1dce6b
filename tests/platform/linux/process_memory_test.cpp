#include "platform/linux/processes/process_memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <malloc.h>

namespace zelmar::platform::linux_host {
namespace {

// Kept where the compiler must assume it is read, so that no allocation below is left out.
void* volatile lastBlock = nullptr;

void* touched(std::size_t size) {
    void* block = std::malloc(size);
    std::memset(block, 1, size);
    lastBlock = block;
    return block;
}

// An image-sized block stays out of the heap even after a far larger one was freed (which would
// raise the allocator's own threshold), so freeing it gives its pages back.
TEST(ProcessMemory, ImageSizedBlocksAreMappedOnTheirOwn) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator replaces the C library's";
#endif
    configureAllocator();
    std::free(touched(8 * 1024 * 1024));
    const std::size_t mappedBefore = mallinfo2().hblkhd;
    void* image = touched(1024 * 1024);
    EXPECT_GE(mallinfo2().hblkhd, mappedBefore + 1024 * 1024);
    std::free(image);
    EXPECT_EQ(mallinfo2().hblkhd, mappedBefore);
}

} // namespace
} // namespace zelmar::platform::linux_host
