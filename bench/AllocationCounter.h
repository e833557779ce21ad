#pragma once

#include <cstddef>
#include <cstdint>

namespace kvbench {

/// Heap allocations made by this process so far (counted by the benchmark executable's operator new).
uint64_t AllocationCount();

/// Counts the allocations made while it lives.
class AllocationScope {
public:
    AllocationScope() : _start(AllocationCount()) {}
    uint64_t count() const { return AllocationCount() - _start; }

private:
    uint64_t _start;
};

}  // namespace kvbench
