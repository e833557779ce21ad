/*
 * Checks that a shield makes its user invincible for the active time and shows an effect that
 * follows the user. One test goes from use to cooldown, the other uses the shield during a longer
 * protection that is already running.
 */
#include <gtest/gtest.h>

#include "game/abilities/ShieldAbility.h"
#include "tests/game/abilities/AbilityTest.h"

using namespace engine;

namespace {

class ShieldAbilityTest : public kvtest::AbilityTest {
protected:
    void SetUp() override {
        AbilityTest::SetUp();
        shield = MakeAbility<ShieldAbility>(1.0f, 12.0f);
        shield->fxShield = FxTemplate("ShieldFx");
        shield->shieldOffset = glm::vec3(0.0f, 1.0f, 0.0f);
        Ground();
    }
    ShieldAbility* shield = nullptr;
};

TEST_F(ShieldAbilityTest, MakesInvincibleWithItsEffectUntilTheCooldown) {
    Character* c = Spawn("Characters/Ninja", glm::vec3(2.0f, 0.0f, 0.0f));
    Frames(5);
    AbilityHolder* holder = Hold(c, shield);
    holder->UseAbility();
    // The timer takes the ability's active time of 1 s.
    EXPECT_NEAR(c->invincibilityTimer(), 1.0f, 1e-6f);
    ASSERT_EQ(Copies("ShieldFx"), 1);
    const Transform* fx = Named("ShieldFx(Clone)")[0]->transform();
    EXPECT_EQ(fx->parent(), c->transform());
    EXPECT_NEAR(glm::distance(fx->position(), c->transform()->position() + glm::vec3(0.0f, 1.0f, 0.0f)), 0.0f,
                1e-4f);
    // Damage during the shield must leave the character alive.
    c->TakeDamage(1.0f);
    EXPECT_TRUE(c->isAlive());
    ASSERT_TRUE(
        FramesUntil([&] { return holder->abilityState == AbilityHolder::AbilityState::InCooldown; }, 100));
    // The effect is counted one frame after the cooldown begins.
    Frame();
    EXPECT_EQ(Copies("ShieldFx"), 0);
    EXPECT_FALSE(c->IsInvincible());
}

TEST_F(ShieldAbilityTest, DoesNotShortenTheSpawnProtection) {
    Character* c = Spawn("Characters/Ninja", glm::vec3(0.0f), true);  // a frozen spawn: 2 s of protection
    ASSERT_FLOAT_EQ(c->invincibilityTimer(), 2.0f);
    Hold(c, shield)->UseAbility();
    // The longer time wins: 2 s left against the shield's 1 s stays at 2.
    EXPECT_FLOAT_EQ(c->invincibilityTimer(), 2.0f);
    // 0.5 s of the spawn protection is left here.
    Seconds(1.5f);
    EXPECT_TRUE(c->IsInvincible()) << "1.5 s in, past the shield's own second";
}

}  // namespace
