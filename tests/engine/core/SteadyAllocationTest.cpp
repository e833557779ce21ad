// Work that a game does every frame without thinking of it: starting a short routine, starting a tween,
// switching a part of the hierarchy off and on, destroying objects. Once warmed up, none of it takes memory
// from the heap.

#include <vector>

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

// Objects made beforehand and destroyed during play, one a frame, some with a delay, some destroying
// another object from their OnDestroy: carrying the destructions out allocates nothing.
class Chained : public Behaviour {
public:
    GameObject* next = nullptr;
    void OnDestroy() override {
        if (next) Object::Destroy(next);
    }
};
const TypeRegistration<Chained> kChained{"SteadyAllocationTestChained"};

TEST_F(SteadyAllocationTest, DestroyingObjectsAllocatesNothingOnceWarm) {
    if (!kvtest::AllocationsCounted()) GTEST_SKIP() << "the sanitizers own the allocator";
    constexpr int kObjects = 80;
    std::vector<GameObject*> objects;
    objects.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i) {
        GameObject* go = GameObject::Create("doomed");
        for (int c = 0; c < 3; ++c) GameObject::Create("child")->transform()->SetParent(go->transform());
        go->AddComponent<Chained>();
        objects.push_back(go);
    }
    // Every fourth object takes the next one with it.
    for (int i = 0; i + 1 < kObjects; i += 4)
        objects[static_cast<size_t>(i)]->GetComponent<Chained>()->next = objects[static_cast<size_t>(i + 1)];
    auto destroyAt = [&](int i) {
        Object::Destroy(objects[static_cast<size_t>(i)], i % 3 == 0 ? 0.05f : 0.0f);
    };
    const int warm = 40;
    for (int i = 0; i < warm; ++i) {
        if (i % 4 != 1) destroyAt(i);
        Frame(1.0f / 60.0f);
    }
    Frames(10, 1.0f / 60.0f);
    kvtest::AllocationScope allocations;
    for (int i = warm; i < kObjects; ++i) {
        if (i % 4 != 1) destroyAt(i);
        Frame(1.0f / 60.0f);
    }
    Frames(10, 1.0f / 60.0f);
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_EQ(GameObject::Find("doomed"), nullptr) << "every object was destroyed";
}

}  // namespace
