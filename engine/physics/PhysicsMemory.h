#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

/// The physics layer's own memory: Bullet's (installed as its aligned allocator, once per process before
/// any Bullet object exists) and the engine's objects that come and go with colliders and bodies. A freed
/// block waits, by size class, for the next block of its class, so that colliders and bodies joining and
/// leaving the world take nothing from the heap once warmed up. Blocks above `kLargestPooled` go to the
/// heap and back directly. Safe on any thread; a block may be freed on another thread than its own.
namespace PhysicsMemory {

/// The largest block, header and alignment padding included, kept for reuse.
inline constexpr std::size_t kLargestPooled = std::size_t{1} << 20;

/// `alignment` is a power of two.
void* Allocate(std::size_t size, std::size_t alignment = alignof(std::max_align_t));
/// A block from `Allocate`, or null.
void Free(void* block) noexcept;

/// Makes Bullet allocate through this pool. A static initialiser of the physics layer does it before any
/// other; calling it again does nothing.
void Install();

/// Blocks taken from the heap so far, pooled or not (what a warmed-up run must not add to).
uint64_t HeapBlocks();
/// The size class of a block from `Allocate` (equal for blocks that serve each other), -1 for a block
/// that goes back to the heap.
int ClassOf(const void* block);

/// Class-level allocation for the physics layer's engine-side objects.
struct Pooled {
    static void* operator new(std::size_t size) { return Allocate(size, alignof(std::max_align_t)); }
    static void operator delete(void* block) noexcept { Free(block); }
};

/// A standard allocator on the pool, for containers that come and go with colliders and bodies.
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

}  // namespace PhysicsMemory

}  // namespace engine
