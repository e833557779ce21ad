#pragma once

#include <cstdint>

namespace kvtest {

/// Whether this executable counts its heap allocations: every test and benchmark executable does, except
/// under the sanitizers, which own the allocator.
bool AllocationsCounted();

/// Heap allocations made so far by the calling thread: malloc, calloc, realloc, the aligned forms and
/// every operator new (which allocates through them). Other threads' allocations are theirs.
uint64_t AllocationCount();

/// Counts the calling thread's allocations while it lives.
class AllocationScope {
public:
    AllocationScope() : _start(AllocationCount()) {}
    uint64_t count() const { return AllocationCount() - _start; }

private:
    uint64_t _start;
};

}  // namespace kvtest
