// The recycled memory: blocks aligned as asked, kept apart, reused by size class only, shared by threads.

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/RecycledMemory.h"

using namespace engine;

namespace {

bool AlignedTo(const void* p, std::size_t alignment) {
    return reinterpret_cast<std::uintptr_t>(p) % alignment == 0;
}

// Blocks of every size and alignment are aligned and do not overlap: each keeps its own pattern while
// all of them are held, then again when the freed blocks are handed out a second time.
TEST(RecycledMemoryTest, BlocksAreAlignedAndKeepTheirContents) {
    const std::size_t sizes[] = {1,   15,   16,   24,    100,
                                 129, 1000, 4096, 70000, RecycledMemory::kLargestPooled + 1};
    const std::size_t alignments[] = {1, 8, 16, 32, 64, 128, 4096};
    struct Held {
        unsigned char* block;
        std::size_t size;
        unsigned char pattern;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "fresh blocks" : "reused blocks");
        std::vector<Held> held;
        unsigned char pattern = 1;
        for (std::size_t size : sizes) {
            for (std::size_t alignment : alignments) {
                auto* block = static_cast<unsigned char*>(RecycledMemory::Allocate(size, alignment));
                ASSERT_NE(block, nullptr);
                EXPECT_TRUE(AlignedTo(block, alignment)) << size << " bytes aligned to " << alignment;
                EXPECT_TRUE(AlignedTo(block, alignof(std::max_align_t)));
                std::memset(block, pattern, size);
                held.push_back({block, size, pattern});
                pattern = static_cast<unsigned char>(pattern % 250 + 1);
            }
        }
        for (const Held& h : held) {
            bool intact = true;
            for (std::size_t i = 0; i < h.size && intact; ++i) intact = h.block[i] == h.pattern;
            EXPECT_TRUE(intact) << "a block of " << h.size << " bytes was written over";
        }
        for (const Held& h : held) RecycledMemory::Free(h.block);
    }
    RecycledMemory::Free(nullptr);
}

// A freed block serves the next block of its own class, whatever its alignment, and never one of another.
TEST(RecycledMemoryTest, FreedBlocksServeTheirOwnClassOnly) {
    void* small = RecycledMemory::Allocate(100, 16);
    void* large = RecycledMemory::Allocate(4000, 16);
    ASSERT_NE(RecycledMemory::ClassOf(small), RecycledMemory::ClassOf(large));
    RecycledMemory::Free(small);
    RecycledMemory::Free(large);

    const uint64_t heapBefore = RecycledMemory::HeapBlocks();
    void* large2 = RecycledMemory::Allocate(4000, 16);
    EXPECT_EQ(large2, large) << "the large block comes back for a large request";
    void* small2 = RecycledMemory::Allocate(100, 16);
    EXPECT_EQ(small2, small);
    EXPECT_EQ(RecycledMemory::HeapBlocks(), heapBefore) << "reuse takes nothing from the heap";

    // The same class with a stricter alignment: the block is placed further into the same raw block.
    const int smallClass = RecycledMemory::ClassOf(small2);
    RecycledMemory::Free(small2);
    void* aligned = RecycledMemory::Allocate(60, 64);
    const auto shift = static_cast<const char*>(aligned) - static_cast<const char*>(small2);
    EXPECT_TRUE(shift >= 0 && shift < 64) << "the same raw block, " << shift << " bytes further in";
    EXPECT_EQ(RecycledMemory::ClassOf(aligned), smallClass);
    EXPECT_TRUE(AlignedTo(aligned, 64));
    EXPECT_EQ(RecycledMemory::HeapBlocks(), heapBefore);

    // A request of another class does not take a free block of this one.
    RecycledMemory::Free(aligned);
    void* other = RecycledMemory::Allocate(200, 16);
    EXPECT_NE(RecycledMemory::ClassOf(other), smallClass);
    EXPECT_NE(other, aligned);
    RecycledMemory::Free(other);
    RecycledMemory::Free(large2);
}

TEST(RecycledMemoryTest, ANewPeakTakesBlocksFromTheHeapSeveralAtATime) {
    std::vector<void*> blocks;
    const uint64_t heapBefore = RecycledMemory::HeapBlocks();
    for (int i = 0; i < 100; ++i) blocks.push_back(RecycledMemory::Allocate(40));
    EXPECT_LE(RecycledMemory::HeapBlocks() - heapBefore, 3u);
    for (size_t i = 0; i < blocks.size(); ++i) {
        std::memset(blocks[i], static_cast<int>(i), 40);  // blocks carved from one chunk do not overlap
        EXPECT_EQ(RecycledMemory::UsableSize(blocks[i]), RecycledMemory::UsableSize(blocks[0]));
    }
    for (size_t i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(static_cast<unsigned char*>(blocks[i])[39], static_cast<unsigned char>(i));
    for (void* b : blocks) RecycledMemory::Free(b);
}

TEST(RecycledMemoryTest, BigBlocksGoStraightToTheHeap) {
    const std::size_t big = RecycledMemory::kLargestPooled + 1;
    void* first = RecycledMemory::Allocate(big, 64);
    EXPECT_EQ(RecycledMemory::ClassOf(first), -1);
    EXPECT_TRUE(AlignedTo(first, 64));
    RecycledMemory::Free(first);
    const uint64_t heapBefore = RecycledMemory::HeapBlocks();
    void* second = RecycledMemory::Allocate(big, 64);
    EXPECT_EQ(RecycledMemory::HeapBlocks(), heapBefore + 1) << "a big block is not kept";
    RecycledMemory::Free(second);
}

// Threads allocate and free at the same time, and a block made on one thread may be freed on another.
TEST(RecycledMemoryTest, ThreadsShareThePool) {
    constexpr int kThreads = 4;
    constexpr int kBlocks = 2000;
    std::vector<std::vector<unsigned char*>> handedOver(kThreads);
    std::vector<int> damaged(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &handedOver, &damaged] {
            std::vector<unsigned char*> own;
            own.reserve(kBlocks);
            for (int i = 0; i < kBlocks; ++i) {
                const std::size_t size = 16 + static_cast<std::size_t>((i * 37 + t * 11) % 600);
                auto* block = static_cast<unsigned char*>(RecycledMemory::Allocate(size, 16));
                block[0] = static_cast<unsigned char>(t);
                block[size - 1] = static_cast<unsigned char>(t);
                own.push_back(block);
                if (i % 3 == 0) {  // freed at once, to be taken again by any thread
                    RecycledMemory::Free(own.back());
                    own.pop_back();
                }
            }
            for (unsigned char* block : own)
                if (block[0] != static_cast<unsigned char>(t)) ++damaged[static_cast<size_t>(t)];
            handedOver[static_cast<size_t>(t)] = std::move(own);
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(damaged[static_cast<size_t>(t)], 0) << "thread " << t;
        for (unsigned char* block : handedOver[static_cast<size_t>(t)]) RecycledMemory::Free(block);
    }
}

// ---- Colliders and bodies joining and leaving the world ---------------------------------------------

TEST(RecycledMemoryTest, UsableSizeHoldsWhatWasAskedFor) {
    for (std::size_t size :
         {std::size_t{1}, std::size_t{100}, std::size_t{5000}, RecycledMemory::kLargestPooled + 1}) {
        void* block = RecycledMemory::Allocate(size, 16);
        EXPECT_GE(RecycledMemory::UsableSize(block), size);
        std::memset(block, 7, RecycledMemory::UsableSize(block));  // all of it is the block's
        RecycledMemory::Free(block);
    }
}

}  // namespace
