/*
 * Serves small allocations from one free list per size class, linking each list through the freed
 * blocks themselves. No lock guards the lists.
 */
#include "engine/core/BlockPool.h"

#include <new>

namespace engine::BlockPool {

namespace {

constexpr std::size_t kClassSize = 64;
constexpr std::size_t kClasses = 64;

struct FreeBlock {
    FreeBlock* next;
};
FreeBlock* g_free[kClasses] = {};

std::size_t ClassOf(std::size_t size) {
    // Rounds up, so 65 bytes give class 2, a block of 128.
    return (size + kClassSize - 1) / kClassSize;
}

}  // namespace

void* Allocate(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c >= kClasses) return ::operator new(size);
    if (FreeBlock* block = g_free[c]) {
        g_free[c] = block->next;
        return block;
    }
    // The whole class size is taken, so that the block can later serve any size of its class.
    return ::operator new(c * kClassSize);
}

void Free(void* block, std::size_t size) noexcept {
    const std::size_t c = ClassOf(size);
    if (c >= kClasses) {
        ::operator delete(block);
        return;
    }
    auto* b = static_cast<FreeBlock*>(block);
    b->next = g_free[c];
    g_free[c] = b;
}

void Prepare(std::size_t size, std::size_t count) {
    if (ClassOf(size) >= kClasses) return;
    for (std::size_t i = 0; i < count; ++i) Free(::operator new(ClassOf(size) * kClassSize), size);
}

}  // namespace engine::BlockPool
