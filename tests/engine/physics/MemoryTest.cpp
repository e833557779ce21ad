#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Instantiate.h"
#include "engine/core/CopyPool.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsMemory.h"
#include "engine/physics/Rigidbody.h"
#include "support/AllocationCounter.h"
#include "support/EngineTest.h"
#include "support/TestWorld.h"

using namespace engine;
using namespace kvtest;

namespace {

bool AlignedTo(const void* p, std::size_t alignment) {
    return reinterpret_cast<std::uintptr_t>(p) % alignment == 0;
}

// ---- The pool itself ----------------------------------------------------------------------------------

// Blocks of every size and alignment are aligned and do not overlap: each keeps its own pattern while
// all of them are held, then again when the freed blocks are handed out a second time.
TEST(PhysicsMemoryTest, BlocksAreAlignedAndKeepTheirContents) {
    const std::size_t sizes[] = {1, 15, 16, 24, 100, 129, 1000, 4096, 70000, PhysicsMemory::kLargestPooled + 1};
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
                auto* block = static_cast<unsigned char*>(PhysicsMemory::Allocate(size, alignment));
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
        for (const Held& h : held) PhysicsMemory::Free(h.block);
    }
    PhysicsMemory::Free(nullptr);
}

// A freed block serves the next block of its own class, whatever its alignment, and never one of another.
TEST(PhysicsMemoryTest, FreedBlocksServeTheirOwnClassOnly) {
    void* small = PhysicsMemory::Allocate(100, 16);
    void* large = PhysicsMemory::Allocate(4000, 16);
    ASSERT_NE(PhysicsMemory::ClassOf(small), PhysicsMemory::ClassOf(large));
    PhysicsMemory::Free(small);
    PhysicsMemory::Free(large);

    const uint64_t heapBefore = PhysicsMemory::HeapBlocks();
    void* large2 = PhysicsMemory::Allocate(4000, 16);
    EXPECT_EQ(large2, large) << "the large block comes back for a large request";
    void* small2 = PhysicsMemory::Allocate(100, 16);
    EXPECT_EQ(small2, small);
    EXPECT_EQ(PhysicsMemory::HeapBlocks(), heapBefore) << "reuse takes nothing from the heap";

    // The same class with a stricter alignment: the block is placed further into the same raw block.
    const int smallClass = PhysicsMemory::ClassOf(small2);
    PhysicsMemory::Free(small2);
    void* aligned = PhysicsMemory::Allocate(60, 64);
    const auto shift = static_cast<const char*>(aligned) - static_cast<const char*>(small2);
    EXPECT_TRUE(shift >= 0 && shift < 64) << "the same raw block, " << shift << " bytes further in";
    EXPECT_EQ(PhysicsMemory::ClassOf(aligned), smallClass);
    EXPECT_TRUE(AlignedTo(aligned, 64));
    EXPECT_EQ(PhysicsMemory::HeapBlocks(), heapBefore);

    // A request of another class does not take a free block of this one.
    PhysicsMemory::Free(aligned);
    void* other = PhysicsMemory::Allocate(200, 16);
    EXPECT_NE(PhysicsMemory::ClassOf(other), smallClass);
    EXPECT_NE(other, aligned);
    PhysicsMemory::Free(other);
    PhysicsMemory::Free(large2);
}

TEST(PhysicsMemoryTest, BigBlocksGoStraightToTheHeap) {
    const std::size_t big = PhysicsMemory::kLargestPooled + 1;
    void* first = PhysicsMemory::Allocate(big, 64);
    EXPECT_EQ(PhysicsMemory::ClassOf(first), -1);
    EXPECT_TRUE(AlignedTo(first, 64));
    PhysicsMemory::Free(first);
    const uint64_t heapBefore = PhysicsMemory::HeapBlocks();
    void* second = PhysicsMemory::Allocate(big, 64);
    EXPECT_EQ(PhysicsMemory::HeapBlocks(), heapBefore + 1) << "a big block is not kept";
    PhysicsMemory::Free(second);
}

// Threads allocate and free at the same time, and a block made on one thread may be freed on another.
TEST(PhysicsMemoryTest, ThreadsShareThePool) {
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
                auto* block = static_cast<unsigned char*>(PhysicsMemory::Allocate(size, 16));
                block[0] = static_cast<unsigned char>(t);
                block[size - 1] = static_cast<unsigned char>(t);
                own.push_back(block);
                if (i % 3 == 0) {  // freed at once, to be taken again by any thread
                    PhysicsMemory::Free(own.back());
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
        for (unsigned char* block : handedOver[static_cast<size_t>(t)]) PhysicsMemory::Free(block);
    }
}

// ---- Colliders and bodies joining and leaving the world ---------------------------------------------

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
        floorHooks = MakeBox("floor", {0, -0.5f, 0}, {20, 1, 20})->AddComponent<HookCounter>();
        Add(MakeBox("zone", {0, 0.5f, 0}, {6, 1, 6}, BodyKind::None, true), {0, 0.5f, 0});
        Add(MakeBox("box", {0, 0.6f, 0}, {1, 1, 1}, BodyKind::Dynamic), {0, 0.6f, 0});
        Add(MakeSphere("sphere", {0.2f, 2.0f, 0}, 0.5f, BodyKind::Dynamic), {0.2f, 2.0f, 0});
        Add(MakeCapsule("capsule", {-1.5f, 1.2f, 0}, 0.3f, 2.0f, BodyKind::Dynamic), {-1.5f, 1.2f, 0});
        Add(MakeSphere("sensor", {1.5f, 0.6f, 1.5f}, 0.5f, BodyKind::Dynamic, true), {1.5f, 0.6f, 1.5f});

        GameObject* pair = MakeBox("pair", {2.5f, 0.6f, -2}, {1, 1, 1}, BodyKind::Dynamic);
        GameObject* second = GameObject::Create("second");
        second->transform()->SetParent(pair->transform());
        second->transform()->SetLocalPosition({1.2f, 0, 0});
        second->AddComponent<BoxCollider>();
        Add(pair, {2.5f, 0.6f, -2});

        GameObject* door = MakeBox("door", {-3, 1.1f, -3}, {1, 2, 0.1f}, BodyKind::Dynamic);
        auto* hinge = door->AddComponent<HingeJoint>();
        hinge->SetAnchor({-0.5f, 0, 0});
        hinge->SetAxis({0, 1, 0});
        door->GetComponent<Rigidbody>()->SetAngularVelocity({0, 2, 0});
        Add(door, {-3, 1.1f, -3});
    }

    void Add(GameObject* go, const glm::vec3& start) {
        objects.push_back({go, start, go->AddComponent<HookCounter>(), go->GetComponentsInChildren<Collider>()});
    }

    int Hooks() const {
        int n = 0;
        for (const Placed& p : objects) n += p.hooks->Total();
        return n;
    }

    // Everything leaves, goes back to its start and joins again, by its object or by its components.
    void Cycle(bool byComponents) {
        for (const Placed& p : objects) Leave(p, byComponents);
        for (const Placed& p : objects) {
            p.object->transform()->SetPositionAndRotation(p.start, glm::quat(1, 0, 0, 0));
            Join(p, byComponents);
        }
        Frames(15);
    }

    struct Placed;
    static void Leave(const Placed& p, bool byComponents) {
        if (!byComponents) {
            p.object->SetActive(false);
            return;
        }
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
    for (const Case& c : {Case{"objects activated and deactivated", false},
                          Case{"components enabled and disabled", true}}) {
        SCOPED_TRACE(c.how);
        for (int i = 0; i < 3; ++i) Cycle(c.byComponents);
        const int hooksBefore = Hooks();
        const uint64_t heapBefore = PhysicsMemory::HeapBlocks();
        AllocationScope allocations;
        for (int i = 0; i < 5; ++i) Cycle(c.byComponents);
        const uint64_t counted = allocations.count();
        EXPECT_GT(Hooks(), hooksBefore + 100) << "contacts and triggers happened";
        EXPECT_EQ(PhysicsMemory::HeapBlocks(), heapBefore) << "the pool reused its blocks";
        if (!AllocationsCounted()) continue;  // the sanitizers own the allocator
        EXPECT_EQ(counted, 0u);
    }
    for (const char* name : {"box", "sensor", "zone", "pair"}) {
        SCOPED_TRACE(name);
        const HookCounter* hooks = nullptr;
        for (const Placed& p : objects)
            if (p.object->name() == name) hooks = p.hooks;
        ASSERT_NE(hooks, nullptr);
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
    const Spawn spawns[] = {{crate, {4, 0.8f, 4}}, {ball, {4.2f, 2.0f, 4}}, {sensor, {0, 1.0f, 0}}};
    GameObject* copies[std::size(spawns)] = {};
    auto cycle = [&] {
        for (size_t i = 0; i < std::size(spawns); ++i)
            copies[i] = Instantiate(spawns[i].original, spawns[i].at, glm::quat(1, 0, 0, 0));
        Frames(15);
        for (GameObject* copy : copies) Object::Destroy(copy);
        Frame();
    };

    for (int i = 0; i < 3; ++i) cycle();
    EXPECT_EQ(engine().copyPool().CopiesFrom(crate), 1u) << "the copies are made again";
    const int floorHooksBefore = floorHooks->Total();
    const uint64_t heapBefore = PhysicsMemory::HeapBlocks();
    AllocationScope allocations;
    for (int i = 0; i < 5; ++i) cycle();
    const uint64_t counted = allocations.count();
    EXPECT_GT(floorHooks->collisionEnter + floorHooks->collisionStay, floorHooksBefore) << "the copies land";
    EXPECT_EQ(PhysicsMemory::HeapBlocks(), heapBefore);
    if (AllocationsCounted()) {
        EXPECT_EQ(counted, 0u);
    }
    for (GameObject* original : {crate, ball, sensor}) Object::DestroyImmediate(original);
}

}  // namespace
