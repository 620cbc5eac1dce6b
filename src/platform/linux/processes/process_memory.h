#pragma once

// What the process holds in memory, as the C library manages it.

namespace zelmar::platform::linux_host {

// Sets how the allocator serves the program; called first thing, before any thread starts. Blocks
// of 256 KiB or more (images, drawings) are mapped on their own, so freeing one gives its pages back
// at once instead of leaving a hole in the heap that stays resident; and every thread shares two
// heaps instead of the worker threads keeping one each.
void configureAllocator();

// Gives the pages of heap memory freed so far back to the system. Reading and laying out the
// settings at start allocates and frees several megabytes, which the allocator would otherwise keep
// resident for the whole life of the program.
void returnFreedHeapToSystem();

} // namespace zelmar::platform::linux_host
