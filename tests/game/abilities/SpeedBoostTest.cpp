/*
 * Checks that a speed boost ends by its own clock while its effect object lasts until the holder
 * enters its cooldown. Stretching the holder's timer after the use pulls the two ends apart, so
 * each can be seen alone.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "game/abilities/SpeedBoost.h"
#include "tests/game/abilities/AbilityTest.h"

using namespace engine;

namespace {

using SpeedBoostTest = kvtest::AbilityTest;

TEST_F(SpeedBoostTest, ThreeSecondsEndAtThreeSecondsWhateverTheHolder) {
    SpeedBoost* boost = MakeAbility<SpeedBoost>(3.0f, 8.0f);
    boost->speedMultiplier = 1.5f;
    boost->animSpeedMultiplier = 2.0f;
    boost->fxBoostActive = FxTemplate("BoostFx");
    boost->AudioPrefab = Template("BoostSound");
    Ground();
    Character* c = Spawn();
    Frames(5);
    AbilityHolder* holder = Hold(c, boost);
    holder->UseAbility();
    // 25 * 1.5 = 37.5.
    EXPECT_FLOAT_EQ(c->runSpeed, 37.5f);
    EXPECT_FLOAT_EQ(c->animator->speed, 2.0f);
    EXPECT_EQ(Copies("BoostSound"), 1);
    ASSERT_EQ(Copies("BoostFx"), 1);
    EXPECT_EQ(Named("BoostFx(Clone)")[0]->transform()->parent(), c->transform())
        << "carried by the character";

    holder->activeTimer = 10.0f;  // the holder's active phase now ends much later
    // 2.98 s and 3.02 s bracket the three seconds.
    Seconds(2.98f);
    EXPECT_FLOAT_EQ(c->runSpeed, 37.5f);
    Seconds(0.04f);
    EXPECT_FLOAT_EQ(c->runSpeed, 25.0f);
    EXPECT_FLOAT_EQ(c->animator->speed, 1.0f);
    EXPECT_EQ(Copies("BoostFx"), 1) << "the effect stays until the cooldown";
    // About 7 of the holder's 10 seconds remain, hence the high frame limit.
    ASSERT_TRUE(
        FramesUntil([&] { return holder->abilityState == AbilityHolder::AbilityState::InCooldown; }, 400));
    Frame();
    EXPECT_EQ(Copies("BoostFx"), 0);
}

}  // namespace
