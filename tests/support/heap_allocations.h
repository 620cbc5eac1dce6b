#pragma once

// HeapAllocations counts the program's heap allocations on the calling thread while it lives:
// the work of a step, counted where a test may not time it. The count comes from replacing the
// global allocation functions, so only a test program linked with `zelmar_heap_allocations` has
// it; there every form that could meet another's release is replaced, so that blocks are always
// taken and given back by the same allocator.

#include <cstddef>

namespace zelmar::test_support {

class HeapAllocations {
public:
    HeapAllocations();
    ~HeapAllocations();
    HeapAllocations(const HeapAllocations&) = delete;
    HeapAllocations& operator=(const HeapAllocations&) = delete;

    std::size_t count() const { return count_; }

private:
    std::size_t count_ = 0;
    std::size_t* previous_;
};

} // namespace zelmar::test_support
