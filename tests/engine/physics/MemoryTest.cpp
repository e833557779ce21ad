/*
 * Runs colliders, rigid bodies and a hinge through repeated rounds of leaving and rejoining the
 * physics world, and checks that after warm-up neither the counted allocations nor the
 * recycled-memory block count grows. The fixture builds the scene and puts hook counters on it,
 * which prove that contacts and triggers really happened while memory was measured. One test
 * toggles whole objects or single components; the other destroys and instantiates copies of
 * detached templates. Both run three warm-up rounds, take their baselines, open an allocation
 * scope, run five more rounds and read the count before checking anything.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Instantiate.h"
#include "engine/core/CopyPool.h"
#include "engine/core/GameObject.h"
#include "engine/core/RecycledMemory.h"
#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"
#include "support/AllocationCounter.h"
#include "support/EngineTest.h"
#include "support/TestWorld.h"

using namespace engine;
using namespace kvtest;

namespace {

// ---- The pool itself ----------------------------------------------------------------------------------

// Counts hooks without writing anything anywhere (a log would allocate).
class HookCounter : public Behaviour {
public:
    int collisionEnter = 0, collisionStay = 0, collisionExit = 0;
    int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
    void OnCollisionEnter(const Collision&) override { ++collisionEnter; }
    void OnCollisionStay(const Collision&) override { ++collisionStay; }
    void OnCollisionExit(const Collision&) override { ++collisionExit; }
    void OnTriggerEnter(Collider*) override { ++triggerEnter; }
    void OnTriggerStay(Collider*) override { ++triggerStay; }
    void OnTriggerExit(Collider*) override { ++triggerExit; }
    int Total() const {
        return collisionEnter + collisionStay + collisionExit + triggerEnter + triggerStay + triggerExit;
    }
};

// A static floor, a trigger zone over it, and bodies that drop onto the floor and onto each other, a
// compound body of two boxes and a swinging door on a hinge among them.
class PhysicsMemoryWorldTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The floor's top is at y = -0.5 + 0.5 = 0. It is not passed to Add, so it stays in the
        // world through every Cycle, and its hooks are not part of Hooks().
        floorHooks = MakeBox("floor", {0, -0.5f, 0}, {20, 1, 20})->AddComponent<HookCounter>();
        Add(MakeBox("zone", {0, 0.5f, 0}, {6, 1, 6}, BodyKind::None, true), {0, 0.5f, 0});
        Add(MakeBox("box", {0, 0.6f, 0}, {1, 1, 1}, BodyKind::Dynamic), {0, 0.6f, 0});
        Add(MakeSphere("sphere", {0.2f, 2.0f, 0}, 0.5f, BodyKind::Dynamic), {0.2f, 2.0f, 0});
        Add(MakeCapsule("capsule", {-1.5f, 1.2f, 0}, 0.3f, 2.0f, BodyKind::Dynamic), {-1.5f, 1.2f, 0});
        Add(MakeSphere("sensor", {1.5f, 0.6f, 1.5f}, 0.5f, BodyKind::Dynamic, true), {1.5f, 0.6f, 1.5f});

        GameObject* pair = MakeBox("pair", {2.5f, 0.6f, -2}, {1, 1, 1}, BodyKind::Dynamic);
        GameObject* second = GameObject::Create("second");
        // The child gets a collider but no Rigidbody, which makes it the second box of the pair's
        // body. It must be attached before Add, which gathers the child colliders once.
        second->transform()->SetParent(pair->transform());
        second->transform()->SetLocalPosition({1.2f, 0, 0});
        second->AddComponent<BoxCollider>();
        Add(pair, {2.5f, 0.6f, -2});

        GameObject* door = MakeBox("door", {-3, 1.1f, -3}, {1, 2, 0.1f}, BodyKind::Dynamic);
        auto* hinge = door->AddComponent<HingeJoint>();
        // The door is 1 wide, so x = -0.5 puts the hinge on its side edge. Its lower edge starts
        // at 1.1 - 1 = 0.1, clear of the floor.
        hinge->SetAnchor({-0.5f, 0, 0});
        hinge->SetAxis({0, 1, 0});
        door->GetComponent<Rigidbody>()->SetAngularVelocity({0, 2, 0});
        Add(door, {-3, 1.1f, -3});
    }

    // Call this once the object is fully built. The collider list is taken here and kept, because
    // GetComponentsInChildren returns a new vector and would allocate inside the measured rounds.
    void Add(GameObject* go, const glm::vec3& start) {
        objects.push_back(
            {go, start, go->AddComponent<HookCounter>(), go->GetComponentsInChildren<Collider>()});
    }

    int Hooks() const {
        int n = 0;
        for (const Placed& p : objects) n += p.hooks->Total();
        return n;
    }

    // Everything leaves, goes back to its start and joins again, by its object or by its components.
    void Cycle(bool byComponents) {
        for (const Placed& p : objects) Leave(p, byComponents);
        // A second loop, so that every object has left before the first one rejoins. Each is put
        // back at its start while it is still out of the world.
        for (const Placed& p : objects) {
            p.object->transform()->SetPositionAndRotation(p.start, glm::quat(1, 0, 0, 0));
            Join(p, byComponents);
        }
        Frames(15);
    }

    // Declared ahead because Leave and Join name the type in their parameters before its
    // definition.
    struct Placed;
    static void Leave(const Placed& p, bool byComponents) {
        if (!byComponents) {
            p.object->SetActive(false);
            return;
        }
        // Taken apart from the outside in: the joint first, while its body is still enabled, then
        // the colliders, then the body. Join goes the opposite way, so a joint is enabled only
        // after its body and colliders.
        if (auto* joint = p.object->GetComponent<HingeJoint>()) joint->SetEnabled(false);
        for (Collider* c : p.colliders) c->SetEnabled(false);
        if (auto* rb = p.object->GetComponent<Rigidbody>()) rb->SetEnabled(false);
    }

    static void Join(const Placed& p, bool byComponents) {
        if (!byComponents) {
            p.object->SetActive(true);
            return;
        }
        if (auto* rb = p.object->GetComponent<Rigidbody>()) rb->SetEnabled(true);
        for (Collider* c : p.colliders) c->SetEnabled(true);
        if (auto* joint = p.object->GetComponent<HingeJoint>()) joint->SetEnabled(true);
    }

    struct Placed {
        GameObject* object;
        glm::vec3 start;
        HookCounter* hooks;
        std::vector<Collider*> colliders;  // its own and its children's
    };
    std::vector<Placed> objects;
    HookCounter* floorHooks = nullptr;
};

TEST_F(PhysicsMemoryWorldTest, JoiningAndLeavingTakesNoHeapOnceWarmedUp) {
    struct Case {
        const char* how;
        bool byComponents;
    };
    // Both ways run in the same world one after the other, and each warms up its own path before
    // its own baselines are taken.
    for (const Case& c :
         {Case{"objects activated and deactivated", false}, Case{"components enabled and disabled", true}}) {
        SCOPED_TRACE(c.how);
        for (int i = 0; i < 3; ++i) Cycle(c.byComponents);
        // The baselines are read after the warm-up, and the trace message is built before the
        // scope opens, so neither counts against the five measured rounds.
        const int hooksBefore = Hooks();
        const uint64_t heapBefore = RecycledMemory::HeapBlocks();
        AllocationScope allocations;
        for (int i = 0; i < 5; ++i) Cycle(c.byComponents);
        // Read before the expectations, so that nothing they allocate is counted.
        const uint64_t counted = allocations.count();
        // More than 100 hooks over five rounds, or over 20 a round; without them a zero count
        // would prove nothing.
        EXPECT_GT(Hooks(), hooksBefore + 100) << "contacts and triggers happened";
        EXPECT_EQ(RecycledMemory::HeapBlocks(), heapBefore) << "the pool reused its blocks";
        if (!AllocationsCounted()) continue;  // the sanitizers own the allocator
        EXPECT_EQ(counted, 0u);
    }
    for (const char* name : {"box", "sensor", "zone", "pair"}) {
        SCOPED_TRACE(name);
        const HookCounter* hooks = nullptr;
        for (const Placed& p : objects)
            if (p.object->name() == name) hooks = p.hooks;
        ASSERT_NE(hooks, nullptr);
        // Collision and trigger hooks are added together because the zone and the sensor are
        // triggers while the box and the pair are solid. The counters run from SetUp on, warm-up
        // included.
        EXPECT_GT(hooks->collisionEnter + hooks->triggerEnter, 0);
        EXPECT_GT(hooks->collisionExit + hooks->triggerExit, 0) << "contacts ended as the objects left";
    }
}

// Copies of templates destroyed and made again from the engine's kept copies.
TEST_F(PhysicsMemoryWorldTest, DestroyedCopiesMadeAgainTakeNoHeapOnceWarmedUp) {
    for (const Placed& p : objects) p.object->SetActive(false);  // the floor meets only the copies
    GameObject* crate = GameObject::CreateDetached("crate");
    crate->AddComponent<BoxCollider>();
    crate->AddComponent<Rigidbody>();
    GameObject* handle = GameObject::CreateDetached("handle");
    // As a child of the crate, the handle is copied with it and adds a second collider to the
    // crate's body.
    handle->transform()->SetParent(crate->transform(), false);
    handle->transform()->SetLocalPosition({0.8f, 0, 0});
    handle->AddComponent<CapsuleCollider>()->SetRadius(0.2f);
    GameObject* ball = GameObject::CreateDetached("ball");
    ball->AddComponent<SphereCollider>()->SetRadius(0.4f);
    ball->AddComponent<Rigidbody>();
    GameObject* sensor = GameObject::CreateDetached("sensor");
    sensor->AddComponent<SphereCollider>()->SetIsTrigger(true);
    sensor->AddComponent<Rigidbody>();
    struct Spawn {
        GameObject* original;
        glm::vec3 at;
    };
    // The ball starts above the crate and 0.2 to its side, and the sensor starts above the middle
    // of the floor.
    const Spawn spawns[] = {{crate, {4, 0.8f, 4}}, {ball, {4.2f, 2.0f, 4}}, {sensor, {0, 1.0f, 0}}};
    // A fixed array, so that the test's own bookkeeping takes no heap in the measured rounds.
    GameObject* copies[std::size(spawns)] = {};
    auto cycle = [&] {
        for (size_t i = 0; i < std::size(spawns); ++i)
            copies[i] = Instantiate(spawns[i].original, spawns[i].at, glm::quat(1, 0, 0, 0));
        Frames(15);
        // The copies are destroyed after their 15 frames, and one more frame runs before the next
        // round instantiates again.
        for (GameObject* copy : copies) Object::Destroy(copy);
        Frame();
    };

    for (int i = 0; i < 3; ++i) cycle();
    // Three rounds have each asked for a crate, yet one copy exists: later rounds got the first
    // one back.
    EXPECT_EQ(engine().copyPool().CopiesFrom(crate), 1u) << "the copies are made again";
    const int floorHooksBefore = floorHooks->Total();
    const uint64_t heapBefore = RecycledMemory::HeapBlocks();
    AllocationScope allocations;
    for (int i = 0; i < 5; ++i) cycle();
    const uint64_t counted = allocations.count();
    EXPECT_GT(floorHooks->collisionEnter + floorHooks->collisionStay, floorHooksBefore) << "the copies land";
    EXPECT_EQ(RecycledMemory::HeapBlocks(), heapBefore);
    if (AllocationsCounted()) {
        EXPECT_EQ(counted, 0u);
    }
    // The templates were created detached, and the test destroys them itself. The handle is not
    // listed because it is the crate's child.
    for (GameObject* original : {crate, ball, sensor}) Object::DestroyImmediate(original);
}

}  // namespace
