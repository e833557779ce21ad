/*
 * Steps a live physics world and checks how rigid bodies move: forces, drag, gravity, frozen axes,
 * transform writes, hinges and rescaled boxes. A test builds its scene with the MakeBox and
 * MakeSphere helpers, advances it with Frame, Frames or Seconds, then compares transforms and
 * velocities with values worked out by hand. One step lasts 0.02 s, so Seconds(1.0f) stands for 50
 * steps, and many expected numbers rest on that. Values written before a frame take part in that
 * frame's step, so the order of setters and Frame calls matters.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "support/AllocationCounter.h"
#include "support/EngineTest.h"
#include "support/TestWorld.h"

using namespace engine;
using namespace kvtest;

namespace {

// The engine's own defaults (the host's gravity), not the game's project settings.
class PhysicsBodyTest : public EngineTest {
protected:
    // Clearing the file name drops the project's own values and keeps the rest of the base
    // settings. The falling test needs this, since it expects gravity of exactly 9.81.
    EngineSettings MakeSettings() override {
        EngineSettings s = EngineTest::MakeSettings();
        s.projectSettingsFile.clear();
        return s;
    }
};

// Gives null when the object has no Rigidbody, so callers pass objects made with a dynamic or
// kinematic kind.
Rigidbody* BodyOf(GameObject* go) {
    return go->GetComponent<Rigidbody>();
}

// The thrown items fly at 75 units/s (1.5 units per step); a thin wall must still stop them.
TEST_F(PhysicsBodyTest, FastProjectileDoesNotPassThroughAThinWall) {
    // The wall spans z 9.9 to 10.1. The knife, of radius 0.1, moves from z 9.0 to 10.5 in one
    // step, so it overlaps the wall at neither end. A test of end positions alone would miss the
    // hit.
    GameObject* wall = MakeBox("wall", {0, 0, 10}, {4, 4, 0.2f});
    GameObject* knife = MakeSphere("knife", {0, 0, 0}, 0.1f, BodyKind::Dynamic);
    Rigidbody* rb = BodyOf(knife);
    rb->SetUseGravity(false);
    auto* w = wall->AddComponent<ContactRecorder>();
    // Twenty steps would carry a free knife 30 units. Setting the velocity again before each frame
    // drives it back into the wall after the hit, and the single enter below shows that this
    // pressing counts as one touch.
    for (int i = 0; i < 20; ++i) {
        rb->SetVelocity({0, 0, 75});
        Frame();
    }
    EXPECT_LT(knife->transform()->position().z, 10.0f);
    EXPECT_EQ(w->collisionEnter, 1);
}

// Explosion of force F = 10 and radius 4 at the origin on a unit box of mass 2 whose near face is d
// away; Impulse mode: the velocity change is F (1 - d / 4) / 2 along the line from the centre.
TEST_F(PhysicsBodyTest, ExplosionForceFollowsTheFormula) {
    struct Case {
        const char* what;
        float faceDistance;  // from the explosion to the box's nearest face
        float upwards;
        ForceMode mode;
        float expectedSpeed;
    };
    const float dt = 0.02f;
    // Half-way out, 2 of 4, the force falls to half: 10 * 0.5 / 2 = 2.5. The same push in Force
    // mode acts for one 0.02 s step and gives 0.05.
    const Case cases[] = {
        {"at the centre (inside the box)", -0.5f, 0.0f, ForceMode::Impulse, 0.0f},
        {"touching: full force", 0.0f, 0.0f, ForceMode::Impulse, 10.0f / 2.0f},
        {"mid-radius", 2.0f, 0.0f, ForceMode::Impulse, 10.0f * 0.5f / 2.0f},
        {"outside the radius", 4.5f, 0.0f, ForceMode::Impulse, 0.0f},
        {"mid-radius, continuous force over one step", 2.0f, 0.0f, ForceMode::Force,
         10.0f * 0.5f / 2.0f * dt},
        {"mid-radius with an upwards modifier", 2.0f, 2.5f, ForceMode::Impulse, 10.0f * 0.5f / 2.0f},
    };
    float y = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        y += 20.0f;
        glm::vec3 centre(0, y, 0);
        // The box is one unit wide, so its centre lies 0.5 beyond its near face. A face distance
        // of -0.5 puts the box's centre on the explosion itself.
        GameObject* box =
            MakeBox("box", centre + glm::vec3(c.faceDistance + 0.5f, 0, 0), {1, 1, 1}, BodyKind::Dynamic);
        Rigidbody* rb = BodyOf(box);
        rb->SetUseGravity(false);
        rb->SetMass(2.0f);
        rb->SetAngularDrag(0.0f);
        // Without gravity the box is still at rest after this frame, so the velocity read later
        // comes from the explosion alone.
        Frame();
        rb->AddExplosionForce(10.0f, centre, 4.0f, c.upwards, c.mode);
        // An impulse shows in the velocity as soon as it is added, but a continuous force takes
        // effect only when a step integrates it.
        if (c.mode == ForceMode::Force) Frame();
        glm::vec3 v = rb->velocity();
        EXPECT_NEAR(glm::length(v), c.expectedSpeed, 1e-3f);
        // A zero velocity has no direction, and normalizing it would divide by zero.
        if (c.expectedSpeed > 0.0f) {
            // The upwards modifier lowers the point the push comes from but leaves its strength
            // alone. With the box at x 2.5 and a modifier of 2.5, the push points 45 degrees up
            // while the speed stays 2.5.
            glm::vec3 expectedDir =
                glm::normalize(box->transform()->position() - (centre - glm::vec3(0, c.upwards, 0)));
            EXPECT_NEAR(glm::dot(glm::normalize(v), expectedDir), 1.0f, 1e-4f);
        }
        Object::DestroyImmediate(box);
    }
}

TEST_F(PhysicsBodyTest, ForceModesTable) {
    struct Case {
        ForceMode mode;
        float expected;  // velocity change from (10, 0, 0) on a body of mass 2, one step
    };
    // Force and Impulse divide by the mass, the other two do not; Force and Acceleration scale
    // with the step. The results are 0.1, 0.2, 5 and 10.
    const Case cases[] = {
        {ForceMode::Force, 10.0f / 2.0f * 0.02f},
        {ForceMode::Acceleration, 10.0f * 0.02f},
        {ForceMode::Impulse, 10.0f / 2.0f},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        GameObject* go = MakeSphere("ball", {0, 0, 0}, 0.5f, BodyKind::Dynamic);
        Rigidbody* rb = BodyOf(go);
        rb->SetUseGravity(false);
        rb->SetMass(2.0f);
        rb->AddForce({10, 0, 0}, c.mode);
        Frame();
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f);
        // The next ball starts at the same spot, so this one has to be gone before then or the two
        // would push each other apart.
        Object::DestroyImmediate(go);
    }
}

// Four bodies stand 10 units apart, so they never touch and one run can check four behaviours.
TEST_F(PhysicsBodyTest, GravityDragAndFrozenAxes) {
    GameObject* falling = MakeSphere("falling", {0, 100, 0}, 0.5f, BodyKind::Dynamic);
    GameObject* floating = MakeSphere("floating", {10, 100, 0}, 0.5f, BodyKind::Dynamic);
    BodyOf(floating)->SetUseGravity(false);
    GameObject* dragged = MakeSphere("dragged", {20, 100, 0}, 0.5f, BodyKind::Dynamic);
    BodyOf(dragged)->SetUseGravity(false);
    BodyOf(dragged)->SetDrag(5.0f);
    BodyOf(dragged)->SetVelocity({10, 0, 0});
    GameObject* rail = MakeSphere("rail", {30, 100, 0}, 0.5f, BodyKind::Dynamic);
    // Gravity stays on for this body. The frozen axis must cancel both gravity and the upward 3
    // units/s, while the free x axis carries it from 30 to 31 in one second.
    BodyOf(rail)->SetConstraints(RigidbodyConstraints::FreezePositionY |
                                 RigidbodyConstraints::FreezeRotation);
    BodyOf(rail)->SetVelocity({1, 3, 0});
    // The expected fall is 9.81 * 0.0004 * 1275 = 5.003. The continuous formula g t² / 2 gives
    // 4.905, so the tolerance of 0.01 tells the two apart.
    Seconds(1.0f);
    // Semi-implicit Euler over 50 steps: y drops by g dt² (1 + 2 + ... + 50).
    EXPECT_NEAR(falling->transform()->position().y, 100.0f - 9.81f * 0.02f * 0.02f * (50 * 51 / 2), 1e-2f);
    EXPECT_NEAR(BodyOf(falling)->velocity().y, -9.81f, 1e-3f);
    // Compared exactly: with no force and no velocity the position must not drift by even a
    // rounding error.
    EXPECT_EQ(floating->transform()->position(), glm::vec3(10, 100, 0));
    // Drag of 5 over a 0.02 s step keeps 0.9 of the speed, so 50 steps leave about 0.05 of the
    // starting 10.
    EXPECT_NEAR(BodyOf(dragged)->velocity().x, 10.0f * std::pow(1.0f - 5.0f * 0.02f, 50.0f), 1e-3f);
    EXPECT_NEAR(rail->transform()->position().y, 100.0f, 1e-4f);
    EXPECT_NEAR(rail->transform()->position().x, 31.0f, 1e-3f);
}

TEST_F(PhysicsBodyTest, TransformWrittenByCodeMovesTheBody) {
    GameObject* ground = MakeBox("ground", {0, -0.5f, 0}, {20, 1, 20});
    (void)ground;
    GameObject* crate = MakeBox("crate", {0, 0.5f, 0}, {1, 1, 1}, BodyKind::Dynamic);
    Frames(5);
    // The crate already rests on the ground here, so the write has to move the body as well.
    // Otherwise the step would put the transform back at 0.5.
    crate->transform()->SetPosition({0, 5, 0});
    Frame();
    // The tolerance leaves room for the one step of falling that follows the write, about 0.004
    // units.
    EXPECT_NEAR(crate->transform()->position().y, 5.0f, 0.05f);
    EXPECT_NEAR(BodyOf(crate)->position().y, 5.0f, 0.05f);
    // A fall of 4.5 units takes a little under one second, which leaves about another for the
    // crate to come to rest.
    Seconds(2.0f);
    EXPECT_NEAR(crate->transform()->position().y, 0.5f, 1e-2f);
}

TEST_F(PhysicsBodyTest, KinematicBodyFollowsItsTransformAndPushes) {
    GameObject* pusher = MakeBox("pusher", {0, 0, 0}, {1, 1, 1}, BodyKind::Kinematic);
    GameObject* ball = MakeSphere("ball", {1.2f, 0, 0}, 0.5f, BodyKind::Dynamic);
    BodyOf(ball)->SetUseGravity(false);
    for (int i = 1; i <= 25; ++i) {
        // The pusher moves 0.1 per step. Its front face starts at 0.5 and the ball's near side at
        // 0.7, so they meet after two steps and the ball is pushed from then on.
        pusher->transform()->SetPosition({0.1f * i, 0, 0});
        Frame();
    }
    // The kinematic body sits where its transform is; the ball was pushed ahead of it.
    EXPECT_NEAR(BodyOf(pusher)->position().x, 2.5f, 1e-4f);
    EXPECT_GT(ball->transform()->position().x, 2.9f);
    RaycastHit hit;
    // The ray goes down through the pusher's new centre, which shows that queries find the
    // collider where the transform was moved to.
    ASSERT_TRUE(Physics::Raycast({2.5f, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject(), pusher);
}

TEST_F(PhysicsBodyTest, ProjectileStuckToAMovingObjectMovesWithIt) {
    GameObject* target = MakeBox("target", {0, 0, 0}, {1, 1, 1}, BodyKind::Kinematic);
    GameObject* knife = MakeSphere("knife", {0, 0, -2}, 0.1f, BodyKind::Dynamic);
    Rigidbody* rb = BodyOf(knife);
    rb->SetUseGravity(false);
    Frame();
    // Made kinematic before it is parented, so from here the body follows its transform and
    // through it the target.
    rb->SetIsKinematic(true);
    knife->transform()->SetParent(target->transform());
    target->transform()->SetPosition({5, 0, 0});
    Frame();
    EXPECT_NEAR(rb->position().x, 5.0f, 1e-4f);
    RaycastHit hit;
    // The knife is now at z -2, in front of the target's near face at -0.5, so the ray meets it
    // first. A collider left behind at x 0 would let the ray through to the target.
    ASSERT_TRUE(Physics::Raycast({5, 0, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject(), knife);
}

TEST_F(PhysicsBodyTest, HingeMotorTurnsAndStopsWhenSwitchedOff) {
    GameObject* door = MakeBox("door", {0, 0, 0}, {2, 2, 0.2f}, BodyKind::Dynamic);
    Rigidbody* rb = BodyOf(door);
    rb->SetUseGravity(false);
    auto* hinge = door->AddComponent<HingeJoint>();
    hinge->SetAxis({0, 1, 0});
    JointMotor motor;
    // The motor and the hinge's velocity are in degrees per second, while the body's angular
    // velocity is in radians, so 90 reads there as about 1.571.
    motor.targetVelocity = 90.0f;
    motor.force = 1000.0f;
    hinge->SetMotor(motor);
    hinge->SetUseMotor(true);
    Seconds(1.0f);
    EXPECT_NEAR(hinge->velocity(), 90.0f, 1.0f);
    EXPECT_NEAR(rb->angularVelocity().y, 90.0f * Mathf::Deg2Rad, 0.02f);
    // Positive target velocity turns the door by positive angles about its axis: forward towards right.
    EXPECT_GT(door->transform()->forward().x, 0.5f);
    EXPECT_NEAR(door->transform()->position().x, 0.0f, 1e-3f);

    hinge->SetUseMotor(false);
    // Switching the motor off takes away its drive, not the spin already gained, so the spin is
    // cleared by hand before the door is expected to hold still.
    rb->SetAngularVelocity(Vector3::zero);
    glm::quat held = door->transform()->rotation();
    Seconds(0.5f);
    // The absolute value is needed because a quaternion and its negative describe the same
    // rotation.
    EXPECT_NEAR(std::fabs(glm::dot(door->transform()->rotation(), held)), 1.0f, 1e-5f);

    // The motor's settings are not given again: switching it back on must resume with the target
    // velocity set earlier.
    hinge->SetUseMotor(true);
    Seconds(0.5f);
    EXPECT_NEAR(hinge->velocity(), 90.0f, 1.0f);
}

// A body's box shrunk step by step (a crate's pieces) keeps its body: it settles on the ground at its new
// size, rays meet its new faces, and the steps allocate nothing.
TEST_F(PhysicsBodyTest, ShrinkingBoxKeepsItsBodyAndTakesItsNewSize) {
    MakeBox("ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* piece = MakeBox("piece", {0, 1.0f, 0}, {1, 1, 1}, BodyKind::Dynamic);
    Frames(60);
    ASSERT_NEAR(piece->transform()->position().y, 0.5f, 0.05f);

    auto shrinkTo = [&](float scale) { piece->transform()->SetLocalScale(glm::vec3(scale)); };
    // This first shrink and its two frames run before counting starts, so whatever they allocate
    // is left out of the count.
    shrinkTo(0.9f);
    Frames(2);
    kvtest::AllocationScope allocations;
    const int steps = 40;
    for (int i = 1; i <= steps; ++i) {
        // The scale goes from 0.9 down to 0.4 in steps of 0.0125. The final half height is 0.2,
        // which is where the centre should come to rest.
        shrinkTo(0.9f - 0.5f * static_cast<float>(i) / steps);
        Frame();
    }
    if (kvtest::AllocationsCounted()) {
        EXPECT_EQ(allocations.count(), 0u);
    }
    Frames(60);
    EXPECT_NEAR(piece->transform()->position().y, 0.2f, 0.05f);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-5, 0.2f, 0}, {1, 0, 0}, hit, 10.0f));
    EXPECT_EQ(hit.collider->gameObject(), piece);
    EXPECT_NEAR(hit.point.x, piece->transform()->position().x - 0.2f, 0.01f);
    // The shrunk box reaches up to 0.4. One still a full unit tall about the same centre would
    // reach 0.7 and stop this ray.
    EXPECT_FALSE(Physics::Raycast({-5, 0.6f, 0}, {1, 0, 0}, 10.0f)) << "above the shrunk box";
}

// A box off its body's centre, rescaled in place: its centre moves with the scale. The body stands on its
// box's bottom face, level with its transform, at either size.
TEST_F(PhysicsBodyTest, RescaledBoxOffItsCentreMovesWithTheScale) {
    MakeBox("ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* go = MakeBox("offset", {0, 0.2f, 0}, {1, 1, 1}, BodyKind::Dynamic);
    go->GetComponent<BoxCollider>()->SetCenter({0, 0.5f, 0});
    Frames(60);
    ASSERT_NEAR(go->transform()->position().y, 0.0f, 0.05f);
    // At full size the box's centre is 0.5 up and its half height 0.5, so its bottom is level with
    // the transform. At half scale both become 0.25 and the bottom stays there. If the offset kept
    // its 0.5, the bottom would be at 0.25 and the object would sink to -0.25.
    go->transform()->SetLocalScale(glm::vec3(0.5f));
    Frames(60);
    EXPECT_NEAR(go->transform()->position().y, 0.0f, 0.05f);
}

TEST_F(PhysicsBodyTest, StaticCollidersAreListedWithTheirWorldGeometry) {
    MakeBox("roof", {0, 10, 0}, {4, 1, 6});
    // The zone is a trigger and the crate below has a body, so neither belongs in the list.
    MakeBox("zone", {0, 0, 0}, {1, 1, 1}, BodyKind::None, true);
    MakeBox("crate", {5, 0, 0}, {1, 1, 1}, BodyKind::Dynamic);
    GameObject* ramp = GameObject::Create("ramp");
    ramp->transform()->SetPosition({0, 0, 20});
    ramp->AddComponent<MeshCollider>()->SetMesh({{0, 0, 0}, {0, 1, 1}, {1, 0, 0}}, {0, 1, 2});
    std::vector<std::string> names;
    std::vector<StaticColliderInfo> infos;
    // The infos are copied out, but the mesh data in them is reached through pointers, read
    // further down while the ramp still exists.
    PhysicsWorld::Get().ForEachStaticCollider([&](const StaticColliderInfo& info) {
        names.push_back(info.collider->gameObject()->name());
        infos.push_back(info);
    });
    EXPECT_EQ(names, (std::vector<std::string>{"roof", "ramp"}));
    ASSERT_EQ(infos.size(), 2u);
    // A box is reported in world space with half extents: a size of 4 by 1 by 6 gives 2, 0.5 and
    // 3.
    EXPECT_EQ(infos[0].geometry.center, glm::vec3(0, 10, 0));
    EXPECT_EQ(infos[0].geometry.halfExtents, glm::vec3(2, 0.5f, 3));
    ASSERT_TRUE(infos[1].vertices && infos[1].triangles);
    EXPECT_EQ(infos[1].vertices->size(), 3u);
    // Mesh vertices stay in local space and need the matrix: (0, 1, 1) on a ramp at z 20 becomes
    // (0, 1, 21). The fourth component of 1 lets the translation apply.
    EXPECT_EQ(glm::vec3(infos[1].localToWorld * glm::vec4((*infos[1].vertices)[1], 1.0f)),
              glm::vec3(0, 1, 21));
}

}  // namespace
