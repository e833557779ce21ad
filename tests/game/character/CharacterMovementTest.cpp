/*
 * Checks how a character moves by itself: waiting and starting, speed by direction, jumping and
 * its grace time, the check of the roof below, slopes, and stopping when dead or disabled. A test
 * spawns a character at Home, usually over ground or a roof, lets it settle, switches to Playing
 * and steps frames before reading velocity, state and animator. A default frame is one step of
 * 0.02 s, and the distances and time limits in the tests are worked out from that. Tests that
 * spawn several characters in turn destroy each one and go back to Home before the next.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/Character.h"
#include "game/character/Roof.h"
#include "support/CharacterTest.h"

using namespace engine;

namespace {

// Leaves out y, so that falling or jumping does not count as running.
float HorizontalSpeed(const Character* c) {
    glm::vec3 v = c->rb->velocity();
    return std::sqrt(v.x * v.x + v.z * v.z);
}

using MovementTest = kvtest::CharacterTest;

TEST_F(MovementTest, WaitsIdleAtHomeAndRunsInTheFirstPlayingStep) {
    Ground();
    Character* c = Spawn();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->playerState, PlayerState::None);
    Frames(25);
    EXPECT_EQ(c->playerState, PlayerState::Idle);
    EXPECT_TRUE(c->_isGrounded) << "the ground check runs at Home too";
    EXPECT_NEAR(c->transform()->position().z, 0.0f, 0.01f);
    EXPECT_FLOAT_EQ(c->speedBase, 25.0f);

    SetState(Game::States::Playing);
    Frame();
    EXPECT_EQ(c->playerState, PlayerState::Run);
    // One step at the base speed: 25 × 0.02 s = 0.5. A start delayed by one step would leave z at
    // 0.
    EXPECT_NEAR(c->transform()->position().z, 0.5f, 0.05f) << "moved in that very step";
    EXPECT_TRUE(c->animator->GetBool("Run")) << "set after the frame";
}

TEST_F(MovementTest, FrozenCharacterWaitsUntilReleased) {
    Ground();
    // The last argument spawns it frozen, so Playing alone must not start the run.
    Character* c = Spawn("Characters/Ninja", glm::vec3(0.0f), true);
    SetState(Game::States::Playing);
    Frames(30);
    EXPECT_EQ(c->playerState, PlayerState::Idle);
    EXPECT_NEAR(c->transform()->position().z, 0.0f, 0.01f);
    EXPECT_FALSE(c->animator->GetBool("Run"));
    // The state is not set again: the character looks at Freeze in each step and starts by itself.
    c->Freeze = false;
    Frame();
    EXPECT_EQ(c->playerState, PlayerState::Run);
}

TEST_F(MovementTest, SpeedTableByYaw) {
    struct Case {
        float yaw;
        float speed;
    };
    // Up to 30 degrees to either side the speed is the base 25, and from 40 degrees it is 27. The
    // negative yaws show that the size of the angle counts, not its sign.
    for (const Case& k : {Case{0.0f, 25.0f}, Case{20.0f, 25.0f}, Case{-20.0f, 25.0f}, Case{30.0f, 25.0f},
                          Case{40.0f, 27.0f}, Case{-40.0f, 27.0f}, Case{50.0f, 27.0f}}) {
        // In the air: nothing but the run movement acts on the horizontal velocity.
        Character* c = Spawn("Characters/Ninja", glm::vec3(0.0f, 50.0f, 0.0f));
        c->transform()->SetLocalEulerAngles(glm::vec3(0.0f, k.yaw, 0.0f));
        SetState(Game::States::Playing);
        Frame();
        EXPECT_NEAR(HorizontalSpeed(c), k.speed, 1e-3f) << "yaw " << k.yaw;
        glm::vec3 v = c->rb->velocity();
        // The angle is measured from +z towards +x, as yaw is, so the two can be compared
        // directly.
        EXPECT_NEAR(std::atan2(v.x, v.z) * Mathf::Rad2Deg, k.yaw, 0.01f) << "along its forward axis";
        SetState(Game::States::Home);
        Object::DestroyImmediate(c->gameObject());
    }
}

TEST_F(MovementTest, ChangePlayerState) {
    Ground();
    Character* c = Spawn();
    SetState(Game::States::Playing);
    Frames(5);
    c->ChangePlayerState(PlayerState::Idle);
    EXPECT_EQ(c->playerState, PlayerState::Idle);
    // Idle sets the run speed to 0 and a later change to Run does not bring it back, which is why
    // the character below is in Run and yet stands still.
    EXPECT_FLOAT_EQ(c->runSpeed, 0.0f);
    // None is refused as a target, so the state stays Idle.
    c->ChangePlayerState(PlayerState::None);
    EXPECT_EQ(c->playerState, PlayerState::Idle);
    c->ChangePlayerState(PlayerState::Run);
    EXPECT_EQ(c->playerState, PlayerState::Run);
    Frames(30);
    EXPECT_LT(HorizontalSpeed(c), 0.5f) << "Run at speed 0";
}

// Runs the character off the end of a roof and returns once `delay` seconds have passed since the first
// step without ground.
class GraceTest : public kvtest::CharacterTest {
protected:
    Character* RunOffLedge(float delay) {
        Ground(-20.0f, 10.0f);
        Character* c = Spawn();
        SetState(Game::States::Playing);
        // allowJump() turns true at the first step without ground, and `_allowJumpTime` holds that
        // moment. Waiting from there in frames of 0.01 s overshoots `delay` by about one frame at
        // most, which keeps 0.25 s and 0.35 s on their own sides of the limit.
        EXPECT_TRUE(FramesUntil([c] { return c->allowJump(); }, 500)) << "never grounded";
        while (Time::time() - c->_allowJumpTime < delay) Frame(0.01f);
        return c;
    }
    // A member, because the three cases each bring a new character and their attempts are added
    // up.
    int tries = 0;
};

TEST_F(GraceTest, JumpWithinTheGraceTimeAfterALedge) {
    struct Case {
        float delay;
        bool forced;
        bool accepted;
    };
    // The grace time ends between 0.25 and 0.35 s. A forced jump passes even after that.
    for (const Case& k : {Case{0.25f, false, true}, Case{0.35f, false, false}, Case{0.35f, true, true}}) {
        SCOPED_TRACE(testing::Message() << k.delay << " s, forced " << k.forced);
        Character* c = RunOffLedge(k.delay);
        c->OnTryJump.Add([this] { ++tries; });
        ASSERT_FALSE(c->_isGrounded);
        // The character is already falling here, so a refused jump must leave exactly this speed.
        float before = c->rb->velocity().y;
        ClearSounds();
        c->Jump(17.0f, true, k.forced);
        EXPECT_EQ(c->_isJumping, k.accepted);
        EXPECT_FLOAT_EQ(c->rb->velocity().y, k.accepted ? 17.0f : before);
        EXPECT_EQ(Played("JumpMan", true), k.accepted ? 1 : 0);
        Object::DestroyImmediate(c->gameObject());
        SetState(Game::States::Home);
    }
    EXPECT_EQ(tries, 3) << "OnTryJump fires before any refusal";
}

TEST_F(MovementTest, SecondAirborneJumpResetsTheUpwardVelocity) {
    Ground();
    Character* c = Spawn();
    SetState(Game::States::Playing);
    Frames(3);
    c->Jump(17.0f, true, false);
    EXPECT_FLOAT_EQ(c->rb->velocity().y, 17.0f);
    // Eight steps are 0.16 s. At 17 per second that is up to 2.7 less what gravity takes, enough
    // to clear the ground cast's reach of 1.5.
    Frames(8);
    ASSERT_FALSE(c->_isGrounded) << "the ground cast reaches 1.5 below the feet";
    ASSERT_LT(c->rb->velocity().y, 17.0f);
    // Not forced and without ground below, yet accepted: the ground was lost less than 0.16 s ago,
    // well within the grace time.
    c->Jump(17.0f, false, false);
    EXPECT_FLOAT_EQ(c->rb->velocity().y, 17.0f) << "set, not added";
    EXPECT_TRUE(c->_isJumping);
    // One step more than the 0.5 s. The first jump's own 0.5 s ended earlier within this wait, so
    // the flag is read after both.
    Seconds(0.52f);
    EXPECT_FALSE(c->_isJumping) << "cleared 0.5 s after the last jump";
}

TEST_F(MovementTest, FreezeJumpOnlyFiresOnTryJump) {
    Ground();
    Character* c = Spawn();
    Frames(3);
    int tries = 0;
    c->OnTryJump.Add([&] { ++tries; });
    c->FreezeJump = true;
    // Even a forced jump is stopped by FreezeJump, but OnTryJump still reports the attempt.
    c->Jump(17.0f, true, true);
    EXPECT_EQ(tries, 1);
    EXPECT_FALSE(c->_isJumping);
    EXPECT_NEAR(c->rb->velocity().y, 0.0f, 0.01f);
    EXPECT_FALSE(c->animator->GetTrigger("Jump"));
    EXPECT_EQ(Played("JumpMan", true), 0);
}

TEST_F(MovementTest, JumpWithoutSoundSetsNoTrigger) {
    Ground();
    Character* c = Spawn();
    Frames(3);
    // The second argument governs both the sound and the animator's trigger; the upward speed is
    // set either way.
    c->Jump(15.0f, false, true);
    EXPECT_FALSE(c->animator->GetTrigger("Jump"));
    EXPECT_FLOAT_EQ(c->rb->velocity().y, 15.0f);
    // No frame runs between the call and the reads, so the trigger is seen before the animator
    // could use it up.
    c->Jump(17.0f, true, true);
    EXPECT_TRUE(c->animator->GetTrigger("Jump"));
    EXPECT_EQ(Played("JumpMan", true), 1);
}

// A roof that counts the checks it runs.
class CountingRoof : public Roof {
public:
    int checks = 0;
    void CountedCheck() {
        ++checks;
        CheckGround();
    }
};
// Roofs start their repeating check by name. Registering "CheckGround" for this type with
// CountedCheck sends those calls through the counter, which then runs the real check.
const TypeRegistration<CountingRoof, Roof> kCountingRoof{"CountingRoof",
                                                         {{"CheckGround", &CountingRoof::CountedCheck}}};

TEST_F(MovementTest, OneRoofCheckWhileOnOneRoof) {
    // RoofA covers z -20 to 40 and RoofB z 40 to 100, so the runner crosses from one to the other
    // without a gap. With groundMaxX 10 the whole width counts as ground and no wall run starts.
    GameObject* first = Box("RoofA", glm::vec3(0.0f, -1.0f, 10.0f), glm::vec3(20.0f, 2.0f, 60.0f));
    auto* roofA = first->AddComponent<CountingRoof>();
    roofA->groundMaxX = 10.0f;
    GameObject* second = Box("RoofB", glm::vec3(0.0f, -1.0f, 70.0f), glm::vec3(20.0f, 2.0f, 60.0f));
    auto* roofB = second->AddComponent<CountingRoof>();
    roofB->groundMaxX = 10.0f;
    Character* c = Spawn();

    Seconds(1.0f);
    EXPECT_EQ(c->roof(), roofA);
    EXPECT_TRUE(roofA->IsInvoking("CheckGround"));
    // 1 s / 0.125 s = 8 checks, or 9 depending on when the first one falls. Starting another
    // repetition at each of the 50 steps would give far more.
    EXPECT_GE(roofA->checks, 8);
    EXPECT_LE(roofA->checks, 9) << "one repeating check every 0.125 s";

    SetState(Game::States::Playing);
    ASSERT_TRUE(FramesUntil([c] { return c->transform()->position().z >= 45.0f; }, 1000)) << "never got there";
    EXPECT_EQ(c->roof(), roofB);
    EXPECT_FALSE(roofA->IsInvoking("CheckGround"));
    EXPECT_TRUE(roofB->IsInvoking("CheckGround"));
    int stopped = roofA->checks;
    // Four intervals of 0.125 s: RoofA's count must stand still while RoofB's reaches at least 4.
    Seconds(0.5f);
    EXPECT_EQ(roofA->checks, stopped);
    EXPECT_GE(roofB->checks, 4);
}

TEST_F(MovementTest, GroundWithoutRoofEndsTheRoofCheck) {
    GameObject* roofObject = Box("Roof", glm::vec3(0.0f, -1.0f, 0.0f), glm::vec3(20.0f, 2.0f, 20.0f));
    auto* roof = roofObject->AddComponent<CountingRoof>();
    // Takes over where the roof ends at z 10, so at z 15 the character is still on ground, but on
    // ground without a Roof.
    Ground(10.0f, 100.0f);
    Character* c = Spawn();
    Frames(3);
    EXPECT_TRUE(roof->IsInvoking("CheckGround"));
    SetState(Game::States::Playing);
    ASSERT_TRUE(FramesUntil([c] { return c->transform()->position().z >= 15.0f; }, 1000)) << "never got there";
    EXPECT_EQ(c->roof(), nullptr);
    EXPECT_FALSE(roof->IsInvoking("CheckGround"));
}

TEST_F(MovementTest, FollowsTheSlopeBelow) {
    GameObject* slope = Box("Slope", glm::vec3(0.0f, 0.0f, 0.0f), glm::vec3(20.0f, 1.0f, 200.0f));
    slope->transform()->SetEulerAngles(glm::vec3(-10.0f, 0.0f, 0.0f));  // rises along +z
    // The tilted box, 1 thick, has its surface about 0.51 above the origin, so the character
    // starts just over it.
    Character* c = Spawn("Characters/Ninja", glm::vec3(0.0f, 0.6f, 0.0f));
    Frames(10);
    SetState(Game::States::Playing);
    Frames(20);
    ASSERT_TRUE(c->_isGrounded);
    glm::vec3 v = c->rb->velocity();
    EXPECT_NEAR(std::atan2(v.y, v.z) * Mathf::Rad2Deg, 10.0f, 1.0f) << "the velocity follows the surface";
}

TEST_F(MovementTest, DeadCharacterKeepsRunStateButStops) {
    Ground();
    Character* c = Spawn();
    SetState(Game::States::Playing);
    Frames(10);
    c->Kill();
    // Takes away the run's momentum. Without this a body still sliding could not be told from one
    // that still runs.
    c->rb->SetVelocity(glm::vec3(0.0f));
    Frames(10);
    EXPECT_EQ(c->playerState, PlayerState::Run);
    EXPECT_LT(HorizontalSpeed(c), 0.5f);
}

TEST_F(MovementTest, DisabledCharacterDoesNoPhysicsStepWork) {
    Ground();
    Character* c = Spawn();
    SetState(Game::States::Playing);
    Frames(5);
    // Alive and still in Playing, so being disabled is the one thing that can keep the run from
    // setting the velocity again.
    c->SetEnabled(false);
    c->rb->SetVelocity(glm::vec3(0.0f));
    Frames(10);
    EXPECT_LT(HorizontalSpeed(c), 0.5f);
}

}  // namespace
