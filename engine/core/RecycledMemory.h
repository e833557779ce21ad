#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

/// Memory for libraries and engine objects that take and give back blocks all the time (the physics world,
/// the preference store's database): a freed block waits, by size class, for the next block of its class,
/// so that once warmed up they take nothing from the heap; a class with none free takes several blocks
/// from the heap at once, so that a new peak of use seldom reaches it. Each block carries a header with its
/// class, as these libraries free without a size. Blocks above `kLargestPooled` go to the heap and back
/// directly. Safe on any thread; a block may be freed on another thread than its own.
namespace RecycledMemory {

/// The largest block, header and alignment padding included, kept for reuse.
inline constexpr std::size_t kLargestPooled = std::size_t{1} << 20;

/// `alignment` is a power of two.
void* Allocate(std::size_t size, std::size_t alignment = alignof(std::max_align_t));
/// A block from `Allocate`, or null.
void Free(void* block) noexcept;

/// Calls on the heap so far, pooled or not; several blocks carved at once count as one (what a warmed-up
/// run must not add to).
uint64_t HeapBlocks();
/// The size class of a block from `Allocate` (equal for blocks that serve each other), -1 for a block
/// that goes back to the heap.
int ClassOf(const void* block);

/// The usable size of a block from `Allocate` (at least what was asked for).
std::size_t UsableSize(const void* block);

/// Class-level allocation for engine objects that come and go often.
struct Pooled {
    static void* operator new(std::size_t size) { return Allocate(size, alignof(std::max_align_t)); }
    static void operator delete(void* block) noexcept { Free(block); }
};

/// A standard allocator on the pool, for containers that come and go often.
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(Allocate(n * sizeof(T), alignof(T))); }
    void deallocate(T* block, std::size_t) noexcept { Free(block); }
    template <class U>
    bool operator==(const Allocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace RecycledMemory

}  // namespace engine
