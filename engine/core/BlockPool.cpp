/*
 * Hands out memory blocks from free lists, one per 64-byte size class, and sends sizes above 4032
 * bytes straight to the heap. Freed pooled blocks return to their list, never to the heap. The
 * lists are shared without a lock, so calls must not overlap.
 */
#include "engine/core/BlockPool.h"

#include <algorithm>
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
    return (size + kClassSize - 1) / kClassSize;
}

// An empty class takes several blocks from the heap at once, so that a new peak of use rarely reaches it.
constexpr std::size_t kCarvedBytes = 8 * 1024;
constexpr std::size_t kMaxCarvedBlocks = 32;

// Returns the first block and lists the rest in address order: class 1 gets 32 blocks (8192 / 64 =
// 128, clamped), class 63 gets 2.
void* Carve(std::size_t c) {
    const std::size_t size = c * kClassSize;
    const std::size_t count = std::clamp<std::size_t>(kCarvedBytes / size, 1, kMaxCarvedBlocks);
    char* chunk = static_cast<char*>(::operator new(size* count));
    for (std::size_t i = count - 1; i > 0; --i) {
        auto* b = reinterpret_cast<FreeBlock*>(chunk + i * size);
        b->next = g_free[c];
        g_free[c] = b;
    }
    return chunk;
}

}  // namespace

void* Allocate(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c >= kClasses) return ::operator new(size);
    if (FreeBlock* block = g_free[c]) {
        g_free[c] = block->next;
        return block;
    }
    return Carve(c);
}

// `size` must fall in the class it was allocated with, since the block stores no size.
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
    // Rounded up to the full class, because any size of that class may reuse the block.
    for (std::size_t i = 0; i < count; ++i) Free(::operator new(ClassOf(size) * kClassSize), size);
}

}  // namespace engine::BlockPool
