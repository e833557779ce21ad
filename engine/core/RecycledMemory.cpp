#include "engine/core/RecycledMemory.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <type_traits>

namespace engine::RecycledMemory {

namespace {

// Before each block: its class (the libraries' free functions get no size), where its raw block starts and,
// for a block from the heap, its size.
struct Header {
    uint32_t magic;
    int32_t sizeClass;
    uint32_t offset;  // from the raw block to the block
    uint32_t heapSize;
};
constexpr std::size_t kHeader = sizeof(Header);
static_assert(kHeader == 16);
constexpr uint32_t kMagic = 0x9e3779b9u;
constexpr int kHeapBlock = -1;

// Raw blocks come from malloc, aligned to this; a block asking for more is placed further in.
constexpr std::size_t kRawAlignment = alignof(std::max_align_t);
static_assert(kRawAlignment >= kHeader);

// Size classes of raw blocks: steps of 16 bytes up to 128, then four per power of two up to the largest.
constexpr std::size_t kSmallLimit = 128;
constexpr int kSmallClasses = 8;
constexpr int kClasses = kSmallClasses + 4 * (std::countr_zero(kLargestPooled) - 7);

constexpr std::size_t ClassSize(int c) {
    if (c < kSmallClasses) return 16 * static_cast<std::size_t>(c + 1);
    const int tier = (c - kSmallClasses) / 4, sub = (c - kSmallClasses) % 4;
    const std::size_t base = kSmallLimit << tier;
    return base + static_cast<std::size_t>(sub + 1) * (base / 4);
}

int SizeClass(std::size_t raw) {
    if (raw <= kSmallLimit) return static_cast<int>((raw + 15) / 16) - 1;
    const int power = std::bit_width(raw - 1) - 1;  // 2^power < raw <= 2^(power + 1)
    const std::size_t base = std::size_t{1} << power;
    const int sub = static_cast<int>((raw - 1 - base) / (base / 4));
    return kSmallClasses + 4 * (power - 7) + sub;
}

static_assert(ClassSize(kClasses - 1) == kLargestPooled);

struct FreeBlock {
    FreeBlock* next;
};

// Constant-initialised and never destroyed, so that it serves from before the first static initialiser
// to after the last static destructor (library objects held in statics come and go then).
struct Pool {
    std::mutex mutex;
    FreeBlock* free[kClasses] = {};
    std::atomic<uint64_t> heapBlocks{0};
};
static_assert(std::is_trivially_destructible_v<Pool>);
constinit Pool g_pool;

// An empty class takes several blocks from the heap at once, so that a new peak of use rarely reaches it.
constexpr std::size_t kCarvedBytes = 64 * 1024;
constexpr std::size_t kMaxCarvedBlocks = 64;

std::size_t BlocksPerCarve(int sizeClass) {
    return std::clamp<std::size_t>(kCarvedBytes / ClassSize(sizeClass), 1, kMaxCarvedBlocks);
}

void* FromHeap(std::size_t bytes) {
    g_pool.heapBlocks.fetch_add(1, std::memory_order_relaxed);
    void* block = std::malloc(bytes);
    if (!block) throw std::bad_alloc();
    return block;
}

void* TakeRaw(int sizeClass, std::size_t raw) {
    if (sizeClass == kHeapBlock) return FromHeap(raw);
    std::lock_guard lock(g_pool.mutex);
    if (FreeBlock* b = g_pool.free[sizeClass]) {
        g_pool.free[sizeClass] = b->next;
        return b;
    }
    // Carved blocks are never given back to the heap, as no pooled block is.
    const std::size_t size = ClassSize(sizeClass), count = BlocksPerCarve(sizeClass);
    char* chunk = static_cast<char*>(FromHeap(size * count));
    for (std::size_t i = count - 1; i > 0; --i) {
        auto* b = reinterpret_cast<FreeBlock*>(chunk + i * size);
        b->next = g_pool.free[sizeClass];
        g_pool.free[sizeClass] = b;
    }
    return chunk;
}

Header* HeaderOf(const void* block) {
    auto* h = reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(block)) - kHeader);
    if (h->magic != kMagic) {
        std::fputs("RecycledMemory: freeing a block that is not the pool's\n", stderr);
        std::abort();
    }
    return h;
}

}  // namespace

void* Allocate(std::size_t size, std::size_t alignment) {
    if (alignment < kRawAlignment) alignment = kRawAlignment;
    // The block starts at the first aligned address past the header: at most `alignment` in.
    const std::size_t raw = size + alignment;
    const int sizeClass = raw <= kLargestPooled ? SizeClass(raw) : kHeapBlock;
    char* start = static_cast<char*>(TakeRaw(sizeClass, raw));
    const auto address = reinterpret_cast<std::uintptr_t>(start) + kHeader;
    const std::uintptr_t aligned = (address + alignment - 1) & ~(static_cast<std::uintptr_t>(alignment) - 1);
    char* block = start + (aligned - reinterpret_cast<std::uintptr_t>(start));
    auto* h = reinterpret_cast<Header*>(block - kHeader);
    const auto heapSize =
        sizeClass == kHeapBlock ? static_cast<uint32_t>(std::min<std::size_t>(size, UINT32_MAX)) : 0u;
    *h = Header{kMagic, sizeClass, static_cast<uint32_t>(block - start), heapSize};
    return block;
}

void Free(void* block) noexcept {
    if (!block) return;
    Header* h = HeaderOf(block);
    const int sizeClass = h->sizeClass;
    char* start = static_cast<char*>(block) - h->offset;
    h->magic = 0;
    if (sizeClass == kHeapBlock) {
        std::free(start);
        return;
    }
    auto* b = reinterpret_cast<FreeBlock*>(start);
    std::lock_guard lock(g_pool.mutex);
    b->next = g_pool.free[sizeClass];
    g_pool.free[sizeClass] = b;
}

uint64_t HeapBlocks() {
    return g_pool.heapBlocks.load(std::memory_order_relaxed);
}

int ClassOf(const void* block) {
    return HeaderOf(block)->sizeClass;
}

std::size_t UsableSize(const void* block) {
    const Header* h = HeaderOf(block);
    return h->sizeClass == kHeapBlock ? h->heapSize : ClassSize(h->sizeClass) - h->offset;
}

}  // namespace engine::RecycledMemory
