/*
 * Tests a dash that hides the character, moves it 20 units along z and shows it again, with a
 * sound and an effect at both ends. The landing tests place water, platforms or obstacles around z
 * 20, where the dash ends, and check the height at which the character reappears. They share a
 * helper that spawns, dashes and returns once the character is visible, so the ground must be laid
 * out before it is called.
 */
#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "game/abilities/DashAbility.h"
#include "game/hazards/Water.h"
#include "tests/game/abilities/AbilityTest.h"

using namespace engine;

namespace {

class DashAbilityTest : public kvtest::AbilityTest {
protected:
    void SetUp() override {
        AbilityTest::SetUp();
        // With no active time the cooldown begins at the use itself, so the holder is already
        // cooling down while the character is still hidden.
        dash = MakeAbility<DashAbility>(0.0f, 6.0f);
        dash->dashLength = 20.0f;
        dash->dashDuration = 0.2f;
        dash->fxDash = Template("DashFx");
        dash->soundEndDash = Template("EndDashSound");
        dash->AudioPrefab = Template("DashSound");
    }
    /// A pool of water whose surface is at `top`, from z 15 to 25.
    GameObject* Pool(float top) {
        // The box is 3 high, so its centre lies 1.5 below the surface: a top of -0.5 gives a body
        // from -3.5 to -0.5. The trigger lets the character fall in instead of standing on it.
        GameObject* water = Box("Pool", glm::vec3(0.0f, top - 1.5f, 20.0f), glm::vec3(20.0f, 3.0f, 10.0f));
        water->GetComponent<Collider>()->SetIsTrigger(true);
        water->SetLayer(LayerMask::NameToLayer("Water"));
        water->AddComponent<Water>();
        return water;
    }
    /// Uses the dash from z 0 and runs until the character is shown again.
    Character* DashFromStart() {
        Character* c = Spawn();
        Frames(5);
        Hold(c, dash)->UseAbility();
        // EXPECT is used because GoogleTest's ASSERT macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_TRUE(FramesUntil([&] { return c->gameObject()->activeSelf(); }, 100));
        return c;
    }

    DashAbility* dash = nullptr;
};

TEST_F(DashAbilityTest, HidesTheCharacterCarriesItForwardAndShowsItAgainWithItsEffects) {
    Ground(-20.0f, 60.0f);
    Character* c = Spawn();
    Frames(5);
    Hold(c, dash)->UseAbility();
    EXPECT_FALSE(c->gameObject()->activeSelf());
    EXPECT_EQ(Copies("DashSound"), 1);
    ASSERT_EQ(Copies("DashFx"), 1);
    // The effect hangs on the map, not on the character, whose children are inactive while it is
    // hidden.
    EXPECT_EQ(Named("DashFx(Clone)")[0]->transform()->parent(), MapTransform());
    EXPECT_EQ(Copies("EndDashSound"), 0);

    Frames(5);  // half way
    EXPECT_NEAR(c->transform()->position().z, 10.0f, 1.1f) << "a linear move";
    EXPECT_FALSE(c->gameObject()->activeSelf());
    // The closing sound marks the end of the move, and the character follows within two frames.
    // Checking both in turn fixes their order.
    EXPECT_TRUE(FramesUntil([&] { return Copies("EndDashSound") == 1; }, 20));
    EXPECT_FALSE(c->gameObject()->activeSelf()) << "shown 0.01 s after the move ends";
    EXPECT_TRUE(FramesUntil([&] { return c->gameObject()->activeSelf(); }, 2));
    EXPECT_NEAR(c->transform()->position().z, 20.0f, 0.01f);
    EXPECT_EQ(Copies("DashFx"), 2);
    EXPECT_EQ(c->PrimaryAbility()->abilityState, AbilityHolder::AbilityState::InCooldown);

    Seconds(3.1f);
    EXPECT_EQ(Copies("DashSound"), 0) << "sound objects last 3 s";
    EXPECT_EQ(Copies("EndDashSound"), 0);
    EXPECT_EQ(Copies("DashFx"), 2) << "effects go with the map";
}

// A tap or the jump key during the dash finds the character hidden: no jump, no delay started on it.
TEST_F(DashAbilityTest, AJumpWhileHiddenDoesNothing) {
    Ground(-20.0f, 60.0f);
    Character* c = Spawn();
    Frames(5);
    int tries = 0;
    c->OnTryJump.Add([&] { ++tries; });
    Hold(c, dash)->UseAbility();
    ASSERT_FALSE(c->gameObject()->activeSelf());
    c->Jump(17.0f, true, false);
    EXPECT_EQ(tries, 0);
    EXPECT_FALSE(c->_isJumping);
    EXPECT_EQ(logs().Count(LogLevel::Error), 0);
    ASSERT_TRUE(FramesUntil([&] { return c->gameObject()->activeSelf(); }, 100));
    Frames(2);
    EXPECT_NEAR(c->rb->velocity().y, 0.0f, 0.5f) << "the dash ends on the ground, not in a jump";
    // The same call succeeds now, which shows that the earlier refusal came from being hidden and
    // not from the arguments.
    c->Jump(17.0f, true, false);
    EXPECT_EQ(tries, 1) << "shown again, it jumps";
    EXPECT_TRUE(c->_isJumping);
}

TEST_F(DashAbilityTest, OverWaterCoveredByAPlatformLandsOnThePlatform) {
    Ground(-20.0f, 15.0f);
    Pool(-0.5f);
    // Centred at 3 and 1 thick, the platform has its top at 3.5, and the clearance of 1 gives the
    // expected 4.5.
    Box("Platform", glm::vec3(0.0f, 3.0f, 20.0f), glm::vec3(20.0f, 1.0f, 10.0f));
    Character* c = DashFromStart();
    EXPECT_NEAR(c->transform()->position().y, 4.5f, 0.01f) << "1 unit above the platform's top";
    EXPECT_NEAR(c->transform()->position().z, 20.0f, 0.01f);
    // A second of falling and standing shows that the platform holds the character above the
    // water.
    Seconds(1.0f);
    EXPECT_TRUE(c->isAlive());
}

TEST_F(DashAbilityTest, OverOpenWaterStaysWhereTheMoveEndedAndFallsIn) {
    Ground(-20.0f, 15.0f);
    Pool(-0.5f);
    Character* c = DashFromStart();
    // Copied before more frames run, because the character starts to fall from here towards the
    // surface at -0.5.
    const glm::vec3 end = c->transform()->position();
    EXPECT_NEAR(end.z, 20.0f, 0.01f);
    EXPECT_NEAR(end.y, 0.0f, 0.05f);
    EXPECT_TRUE(FramesUntil([&] { return !c->isAlive(); }, 100)) << "the water kills it";
}

TEST_F(DashAbilityTest, InsideATallObstacleIsLiftedOnTop) {
    Ground(-20.0f, 60.0f);
    // The pillar reaches from 0 to 5 and covers z 18 to 22, so the dash ends inside it. Its top at
    // 5 plus 1 gives 6.
    Box("Pillar", glm::vec3(0.0f, 2.5f, 20.0f), glm::vec3(4.0f, 5.0f, 4.0f), "Obstacle");
    Character* c = DashFromStart();
    EXPECT_NEAR(c->transform()->position().y, 6.0f, 0.01f) << "1 unit above the top surface under it";
}

TEST_F(DashAbilityTest, OverALowObstacleOrNothingStaysWhereTheMoveEnded) {
    Ground(-20.0f, 10.0f);
    // The floor's top is at -20, far below the end of the dash. Placing the character 1 above it
    // would drop it to -19, so the height must stay at 0.
    Box("Floor", glm::vec3(0.0f, -21.0f, 20.0f), glm::vec3(20.0f, 2.0f, 20.0f), "Obstacle");
    Character* c = DashFromStart();
    EXPECT_NEAR(c->transform()->position().y, 0.0f, 0.05f) << "an obstacle below lifts nothing";
    EXPECT_NEAR(c->transform()->position().z, 20.0f, 0.01f);
}

}  // namespace
