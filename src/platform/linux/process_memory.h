#pragma once

// What the process holds in memory, as the C library manages it.

namespace zelmar::platform::linux_host {

// Gives the pages of heap memory freed so far back to the system. Reading and laying out the
// settings at start allocates and frees several megabytes, which the allocator would otherwise keep
// resident for the whole life of the program.
void returnFreedHeapToSystem();

} // namespace zelmar::platform::linux_host
