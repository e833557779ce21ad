/*
 * Checks a leap in three phases: a slowed wind-up, the jump and a later slam. The first test
 * follows them from the ground by stepping to just before and just after each change; the second
 * starts the ability in mid-fall, where the wind-up ends without a leap.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "game/abilities/JumpAbility.h"
#include "tests/game/abilities/AbilityTest.h"

using namespace engine;

namespace {

class JumpAbilityTest : public kvtest::AbilityTest {
protected:
    void SetUp() override {
        AbilityTest::SetUp();
        leap = MakeAbility<JumpAbility>(0.0f, 6.0f);
        leap->animationTrigger = "Leap";
        leap->speedMultiplier = 0.5f;
    }
    JumpAbility* leap = nullptr;
};

TEST_F(JumpAbilityTest, WindsUpThenLeapsHighAndSlamsDown) {
    Ground(-20.0f, 400.0f);
    Character* c = Spawn();
    Frames(5);
    SetState(Game::States::Playing);
    Frames(5);
    Hold(c, leap)->UseAbility();
    // The wind-up changes both speeds at once: animation to 1.75 and running to 25 * 0.5 = 12.5.
    EXPECT_FLOAT_EQ(c->animator->speed, 1.75f);
    EXPECT_FLOAT_EQ(c->runSpeed, 12.5f);
    // 0.34 s and 0.36 s bracket the end of the wind-up.
    Seconds(0.34f);
    EXPECT_FLOAT_EQ(c->runSpeed, 12.5f);
    Seconds(0.02f);
    EXPECT_FLOAT_EQ(c->runSpeed, 25.0f);
    EXPECT_FLOAT_EQ(c->animator->speed, 1.0f);
    EXPECT_GT(c->rb->velocity().y, 30.0f) << "the leap";
    // This brings the total to 1.34 s, and the next step to 1.36 s, one second after the two
    // checks above.
    Seconds(0.98f);
    EXPECT_GT(c->rb->velocity().y, -15.0f);
    Seconds(0.02f);
    EXPECT_LT(c->rb->velocity().y, -14.0f) << "the slam, a second after the leap";
}

TEST_F(JumpAbilityTest, AfterTheGraceTimeOnlyResetsTheAnimationSpeed) {
    Character* c = Spawn("Characters/Ninja", glm::vec3(0.0f, 100.0f, 0.0f));
    Frames(5);
    SetState(Game::States::Playing);
    Seconds(0.5f);  // falling for longer than the 0.3 s grace
    Hold(c, leap)->UseAbility();
    // Past the wind-up, when the leap would have happened.
    Seconds(0.36f);
    EXPECT_FLOAT_EQ(c->animator->speed, 1.0f);
    EXPECT_FLOAT_EQ(c->runSpeed, c->speedBase);
    EXPECT_LT(c->rb->velocity().y, 0.0f) << "no leap";
    const float falling = c->rb->velocity().y;
    Seconds(1.0f);
    EXPECT_LT(c->rb->velocity().y, falling - 20.0f) << "and no slam either: gravity alone";
}

}  // namespace
