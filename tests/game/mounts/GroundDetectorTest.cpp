/*
 * Checks when a GroundDetector reports ground and which colliders it leaves out. Most tests place
 * a sensor box over a floor, run a frame so that the detector looks again, then read Grounded() or
 * count its callback. The last one examines only the upkeep of the ignore list.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/mounts/GroundDetector.h"
#include "support/EngineTest.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

class GroundDetectorTest : public kvtest::EngineTest {
protected:
    // A detector on an object with a collider of its own (which never counts as ground).
    GroundDetector* Detector(const glm::vec3& position) {
        GameObject* go = kvtest::MakeBox("Sensor", position, glm::vec3(1.0f));
        // Added after the box has its collider, because the detector puts that collider on its
        // ignore list when it wakes up.
        return go->AddComponent<GroundDetector>();
    }
};

TEST_F(GroundDetectorTest, StartingGroundedFiresOnceWhileItStaysGrounded) {
    kvtest::MakeBox("Ground", glm::vec3(0.0f, -0.5f, 0.0f), glm::vec3(10.0f, 1.0f, 10.0f));
    // The sensor is 1 unit high and centred at 0.1, so it reaches from -0.4 to 0.6 and overlaps
    // the ground, whose top is at 0.
    GroundDetector* detector = Detector(glm::vec3(0.0f, 0.1f, 0.0f));
    int grounded = 0;
    // Subscribed before the first frame, otherwise the first grounded step would go uncounted.
    detector->AddOnGrounded([&] { ++grounded; });
    Frame();
    EXPECT_TRUE(detector->Grounded());
    EXPECT_EQ(grounded, 1) << "the first grounded step fires too";
    Frames(10);
    EXPECT_EQ(grounded, 1);

    // Lifted off and set down again: one more.
    detector->transform()->SetPosition(glm::vec3(0.0f, 5.0f, 0.0f));
    // The frame in the air is needed: the callback marks the change from not grounded to grounded,
    // so without it the detector would never have left the ground and the count would stay at 1.
    Frame();
    EXPECT_FALSE(detector->Grounded());
    detector->transform()->SetPosition(glm::vec3(0.0f, 0.1f, 0.0f));
    Frame();
    EXPECT_EQ(grounded, 2);
}

TEST_F(GroundDetectorTest, OwnAndIgnoredCollidersAreNoGround) {
    GroundDetector* detector = Detector(glm::vec3(0.0f, 0.1f, 0.0f));
    Frame();
    EXPECT_FALSE(detector->Grounded()) << "its own collider is ignored from the wake-up";
    GameObject* floor = kvtest::MakeBox("Floor", glm::vec3(0.0f, -0.5f, 0.0f), glm::vec3(10.0f, 1.0f, 10.0f));
    Frame();
    EXPECT_TRUE(detector->Grounded());
    Collider* own = detector->GetComponent<Collider>();
    // The call replaces the whole list, so its own collider has to be named again to stay ignored.
    detector->SetCollidersToIgnore({own, floor->GetComponent<Collider>()});
    Frame();
    EXPECT_FALSE(detector->Grounded());
    // Only the floor is ignored now, so the one thing left that can count as ground is the
    // sensor's own box.
    detector->SetCollidersToIgnore({floor->GetComponent<Collider>()});
    Frame();
    EXPECT_TRUE(detector->Grounded()) << "the list is replaced: its own collider counts again";
}

TEST_F(GroundDetectorTest, AddingDropsDestroyedEntriesWhereverTheyStand) {
    GroundDetector* detector = Detector(glm::vec3(50.0f, 0.0f, 0.0f));
    // Empties the list, which holds the detector's own collider since the wake-up, so that the
    // sizes below count only what the test adds.
    detector->SetCollidersToIgnore({});
    Collider* a = kvtest::MakeBox("A", glm::vec3(20.0f, 0.0f, 0.0f), glm::vec3(1.0f))->GetComponent<Collider>();
    Collider* b = kvtest::MakeBox("B", glm::vec3(22.0f, 0.0f, 0.0f), glm::vec3(1.0f))->GetComponent<Collider>();
    Collider* c = kvtest::MakeBox("C", glm::vec3(24.0f, 0.0f, 0.0f), glm::vec3(1.0f))->GetComponent<Collider>();
    Collider* d = kvtest::MakeBox("D", glm::vec3(26.0f, 0.0f, 0.0f), glm::vec3(1.0f))->GetComponent<Collider>();
    detector->AddColliderToIgnore({a, b});
    ASSERT_EQ(detector->collidersToIgnore().size(), 2u) << "on an empty list it just appends";

    detector->AddColliderToIgnore({c});
    // The first and the last of the three entries a, b, c are destroyed, so the cleanup has to
    // work at both ends. Adding d then leaves b and d, in that order.
    Object::DestroyImmediate(a->gameObject());
    Object::DestroyImmediate(c->gameObject());
    detector->AddColliderToIgnore({d});
    const auto& list = detector->collidersToIgnore();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].get(), b);
    EXPECT_EQ(list[1].get(), d);
}

}  // namespace
