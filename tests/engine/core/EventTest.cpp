#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "support/AllocationCounter.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

using EventTest = kvtest::EngineTest;

TEST_F(EventTest, ListenersRunInOrderOverASnapshot) {
    Event<int> ev;
    std::vector<int> calls;
    ListenerToken second;
    ev.Add([&](int v) {
        calls.push_back(10 + v);
        ev.Remove(second);                              // removed during dispatch: still runs this time
        ev.Add([&](int w) { calls.push_back(30 + w); });  // added during dispatch: runs next time
    });
    // The first lambda captures `second` by reference, so it sees the token stored here by the
    // time Invoke runs it.
    second = ev.Add([&](int v) { calls.push_back(20 + v); });
    ev.Invoke(1);
    EXPECT_EQ(calls, (std::vector<int>{11, 21}));
    calls.clear();
    ev.Invoke(2);
    EXPECT_EQ(calls, (std::vector<int>{12, 32}));
}

TEST_F(EventTest, OwnerBoundListenerIsDroppedWithItsOwner) {
    Event<> ev;
    int calls = 0;
    GameObject* owner = GameObject::Create("owner");
    ev.Add(owner, [&] { ++calls; });
    ev.Add([&] { ++calls; });
    ev.Invoke();
    Object::DestroyImmediate(owner);
    ev.Invoke();
    // Both listeners run in the first Invoke and only the ownerless one in the second: 2 + 1 = 3.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(ev.listenerCount(), 1u);
}

// Outside a dispatch, a listener removed leaves its room to the next one: a mount's listener that comes
// and goes with each ride takes nothing from the heap.
TEST_F(EventTest, ARemovedListenersRoomServesTheNextOne) {
    Event<> event;
    event.Reserve(1);
    int calls = 0;
    ListenerToken first = event.Add([&calls] { calls += 1; });
    kvtest::AllocationScope scope;
    EXPECT_TRUE(event.Remove(first));
    EXPECT_FALSE(event.Remove(first));
    event.Add([&calls] { calls += 10; });
    if (kvtest::AllocationsCounted()) {
        EXPECT_EQ(scope.count(), 0u);
    }
    event.Invoke();
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(event.listenerCount(), 1u);
}

TEST_F(EventTest, CopyingAnEventCopiesNoListener) {
    Event<> ev;
    ev.Add([] {});
    Event<> copy(ev);
    EXPECT_EQ(copy.listenerCount(), 0u);
    EXPECT_FALSE(ev.Remove(ListenerToken{999999}));
    ev.RemoveAll();
    EXPECT_TRUE(ev.empty());
}

}  // namespace
