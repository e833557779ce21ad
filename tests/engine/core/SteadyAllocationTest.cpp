// Work that a game does every frame without thinking of it: starting a short routine, starting a tween,
// switching a part of the hierarchy off and on. Once warmed up, none of it takes memory from the heap.

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/tween/Tween.h"
#include "support/AllocationCounter.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class Busy : public Behaviour {
public:
    GameObject* panel = nullptr;
    int frame = 0;
    int routinesDone = 0;
    void Update() override {
        ++frame;
        StartRoutine(Blink());
        Tweens::Move(transform(), glm::vec3(static_cast<float>(frame % 7), 0.0f, 0.0f), 0.05f);
        panel->SetActive(frame % 2 == 0);
    }
    Routine Blink() {
        co_await NextFrame();
        co_await NextFrame();
        ++routinesDone;
    }
};
const TypeRegistration<Busy> kBusy{"SteadyAllocationTestBusy"};

class SteadyAllocationTest : public kvtest::EngineTest {};

TEST_F(SteadyAllocationTest, RoutinesTweensAndActivationAllocateNothingOnceWarm) {
    if (!kvtest::AllocationsCounted()) GTEST_SKIP() << "the sanitizers own the allocator";
    GameObject* go = GameObject::Create("busy");
    auto* busy = go->AddComponent<Busy>();
    busy->panel = GameObject::Create("panel");
    for (int i = 0; i < 5; ++i) {
        GameObject* child = GameObject::Create("item");
        child->transform()->SetParent(busy->panel->transform());
        child->AddComponent<Busy>()->panel = GameObject::Create("inner");
    }
    Frames(60, 1.0f / 60.0f);
    const int doneBefore = busy->routinesDone;
    kvtest::AllocationScope allocations;
    Frames(120, 1.0f / 60.0f);
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_GE(busy->routinesDone - doneBefore, 100) << "the routines ran";
}

}  // namespace
