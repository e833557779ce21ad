/*
 * Checks that a callback wrapped by a handoff and called on another thread runs its body on the
 * main thread at the next frame, or not at all once its owner is destroyed.
 */
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "services/bridges/MainThreadHandoff.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

/// Owns a callback that an SDK calls on a thread of its own.
class Receiver : public Behaviour {
public:
    // Static so that it can still be read after the receiver's memory is released.
    static inline int calls = 0;
    std::string value;
    std::thread::id writer;
    // Must stay declared before callback, whose initialiser uses it: members are initialised in
    // declaration order.
    MainThreadHandoff handoff;
    std::function<void(const std::string&)> callback =
        handoff.Wrap<const std::string&>([this](const std::string& v) {
            ++calls;
            value = v;
            writer = std::this_thread::get_id();
        });
};

class MainThreadHandoffTest : public kvtest::EngineTest {};

TEST_F(MainThreadHandoffTest, ACallFromAnotherThreadRunsOnTheMainThreadAtTheNextFrame) {
    auto* receiver = GameObject::Create("Receiver")->AddComponent<Receiver>();
    std::thread sdk([callback = receiver->callback] { callback("from the SDK"); });
    // Joining first means the call has certainly been made, so the empty value below shows a
    // deferral and not a slow thread.
    sdk.join();
    EXPECT_EQ(receiver->value, "") << "nothing is touched on the SDK's thread";
    Frame();
    EXPECT_EQ(receiver->value, "from the SDK");
    EXPECT_EQ(receiver->writer, std::this_thread::get_id());
}

TEST_F(MainThreadHandoffTest, ACallAfterItsOwnerIsGoneIsDropped) {
    // Shared by every receiver, so calls counted in another test are cleared first.
    Receiver::calls = 0;
    GameObject* go = GameObject::Create("Receiver");
    auto callback = go->AddComponent<Receiver>()->callback;
    Object::DestroyImmediate(go);
    Frame();  // the receiver's memory is released at the end of the frame
    std::thread sdk([callback] { callback("too late"); });
    sdk.join();
    Frames(2);
    EXPECT_EQ(Receiver::calls, 0);
}

}  // namespace
