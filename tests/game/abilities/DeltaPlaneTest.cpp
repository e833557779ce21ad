/*
 * Checks when a gliding ability opens and closes, depending on whether its user stands on the
 * ground or is already falling. The fixture fills one ability and spawns a character; the tests
 * use it through a holder, advance simulated time and read drag, run speed and sound copies. The
 * opening and the holder's cooldown run on separate timers, so their order decides the final
 * state.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "game/abilities/DeltaPlane.h"
#include "tests/game/abilities/AbilityTest.h"

using namespace engine;

namespace {

class DeltaPlaneTest : public kvtest::AbilityTest {
protected:
    void SetUp() override {
        AbilityTest::SetUp();
        glider = MakeAbility<DeltaPlane>(3.0f, 10.0f);
        glider->animatorOpenTrigger = "OpenGlider";
        glider->animatorCloseTrigger = "CloseGlider";
        glider->jumpForce = 17.0f;
        glider->gravityResistance = 3.0f;
        glider->speedMultiplier = 1.5f;
        glider->AudioPrefab = Template("GliderSound");
        Ground(-20.0f, 400.0f);
        c = Spawn();
        Frames(5);
        SetState(Game::States::Playing);
        Frame();
        ClearSounds();
    }
    // Open means both effects are in place: drag equals gravityResistance, and run speed is the
    // base 25 times 1.5, which is 37.5. The exact comparison works because these values have exact
    // float forms.
    bool Open() const { return c->rb->drag() == 3.0f && c->runSpeed == 37.5f; }

    DeltaPlane* glider = nullptr;
    Character* c = nullptr;
};

TEST_F(DeltaPlaneTest, OnTheGroundJumpsAtOnceAndOpensASecondLater) {
    AbilityHolder* holder = Hold(c, glider);
    holder->UseAbility();
    EXPECT_GT(c->rb->velocity().y, 16.0f) << "the take-off jump";
    EXPECT_GT(Played("JumpMan", true), 0) << "a normal jump, with its sound";
    EXPECT_FALSE(Open());
    // 0.96 s and then 1.02 s after the use bracket the one-second delay.
    Seconds(0.96f);
    EXPECT_FALSE(Open());
    EXPECT_EQ(Copies("GliderSound"), 0);
    Seconds(0.06f);
    EXPECT_TRUE(Open());
    EXPECT_EQ(Copies("GliderSound"), 1);

    // The cooldown closes it.
    ASSERT_TRUE(
        FramesUntil([&] { return holder->abilityState == AbilityHolder::AbilityState::InCooldown; }, 200));
    EXPECT_FLOAT_EQ(c->runSpeed, c->speedBase);
    EXPECT_FLOAT_EQ(c->rb->drag(), 0.0f);
}

TEST_F(DeltaPlaneTest, InTheAirHalfJumpsWithoutSoundAndOpensAtOnceEvenAfterTheGrace) {
    c->transform()->SetPosition({0.0f, 100.0f, 0.0f});
    ASSERT_TRUE(FramesUntil([&] { return !c->_isGrounded; }, 5));
    Seconds(0.5f);  // falling, past the 0.3 s jump grace
    ClearSounds();
    Hold(c, glider)->UseAbility();
    // Half of jumpForce: 17 / 2 = 8.5.
    EXPECT_NEAR(c->rb->velocity().y, 8.5f, 0.01f) << "a forced jump of half the force";
    EXPECT_EQ(Played("JumpMan", true), 0);
    EXPECT_TRUE(Open());
    EXPECT_EQ(Copies("GliderSound"), 1);
}

TEST_F(DeltaPlaneTest, ACooldownBeforeTheLateOpeningLeavesTheGliderOpenUntilTheNextCooldown) {
    // The active phase now ends at 0.5 s, before the opening at one second, so the restore finds
    // nothing to undo.
    glider->activeTime = 0.5f;
    AbilityHolder* holder = Hold(c, glider);
    holder->UseAbility();
    ASSERT_TRUE(
        FramesUntil([&] { return holder->abilityState == AbilityHolder::AbilityState::InCooldown; }, 40));
    EXPECT_FALSE(Open()) << "the cooldown's restore came first";
    Seconds(0.6f);
    EXPECT_TRUE(Open()) << "then the late opening";
    Seconds(3.0f);
    EXPECT_TRUE(Open()) << "and it stays open";
}

}  // namespace
