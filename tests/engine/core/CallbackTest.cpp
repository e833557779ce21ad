// Callbacks held in place: small captures without the heap, big ones on it, each destroyed exactly once.

#include <array>
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Callback.h"
#include "support/AllocationCounter.h"

using namespace engine;

namespace {

TEST(CallbackTest, SmallCapturesTakeNoHeapAndBigOnesStillWork) {
    auto counter = std::make_shared<int>(0);
    std::array<char, 200> big{};
    big[199] = 5;
    {
        kvtest::AllocationScope scope;
        Callback small([counter, flag = true] { *counter += flag ? 1 : 0; });
        Callback moved = std::move(small);
        // A moved-from callback must be empty, or the capture would have two owners.
        EXPECT_FALSE(small);
        moved();
        if (kvtest::AllocationsCounted()) {
            EXPECT_EQ(scope.count(), 0u) << "a shared pointer and a flag fit";
        }
    }
    EXPECT_EQ(*counter, 1);
    // Both callbacks ended with the block above, so the local pointer is the sole owner left.
    EXPECT_EQ(counter.use_count(), 1) << "the capture was destroyed once, with the callback";

    Callback onHeap([counter, big] { *counter += big[199]; });
    Callback movedHeap = std::move(onHeap);
    movedHeap();
    // 1 from the small callback plus big[199] = 5, which shows that the last byte of the large
    // capture survived the move.
    EXPECT_EQ(*counter, 6);
    movedHeap = nullptr;
    EXPECT_FALSE(movedHeap);
    EXPECT_EQ(counter.use_count(), 1);
}

TEST(CallbackTest, AssigningReplacesAndDestroysTheHeldCallable) {
    auto first = std::make_shared<int>(1);
    auto second = std::make_shared<int>(2);
    Callback callback([first] {});
    callback = Callback([second] {});
    EXPECT_EQ(first.use_count(), 1);
    // The local pointer and the held capture. A third owner would mean that the temporary left a
    // copy behind.
    EXPECT_EQ(second.use_count(), 2);
    callback.Reset();
    EXPECT_EQ(second.use_count(), 1);
    Callback empty;
    EXPECT_FALSE(empty);
    // A null pointer makes an empty callback, not one that holds a null callable.
    Callback fromNull(nullptr);
    EXPECT_FALSE(fromNull);
}

}  // namespace
