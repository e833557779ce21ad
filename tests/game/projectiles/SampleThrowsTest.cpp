/*
 * Loads the sample abilities and weapons from the resources and follows their references, without
 * throwing anything. One test checks which projectile component sits behind each throw, the other
 * that the ricochet and homing throws are each carried by a weapon.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "game/abilities/ItemsThrow.h"
#include "game/projectiles/Fan.h"
#include "game/projectiles/HomingPhysics.h"
#include "game/projectiles/Knife.h"
#include "game/projectiles/Kunai.h"
#include "game/projectiles/RicochetProjectile.h"
#include "game/projectiles/Shuriken.h"
#include "game/weapons/Weapon.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

using SampleThrowsTest = kvtest::EngineTest;

template <class Projectile>
bool ThrowsOnly(const std::string& abilityName) {
    const ItemsThrow* ability = Resources::Load<ItemsThrow>("Abilities/" + abilityName);
    // An empty list has to fail here, because the loop below would find nothing wrong with it.
    if (!ability || ability->itemsToThrow.empty()) return false;
    // A single null item, or one whose own object lacks the component, fails the whole ability.
    for (const Ref<GameObject>& item : ability->itemsToThrow)
        if (!item || !item->GetComponent<Projectile>()) return false;
    return true;
}

TEST_F(SampleThrowsTest, EachThrowSendsItsProjectiles) {
    EXPECT_TRUE(ThrowsOnly<Shuriken>("ThrowShuriken"));
    EXPECT_TRUE(ThrowsOnly<Knife>("ThrowKnife"));
    EXPECT_TRUE(ThrowsOnly<Fan>("ThrowFan"));
    EXPECT_TRUE(ThrowsOnly<Kunai>("ThrowKunai"));
    EXPECT_TRUE(ThrowsOnly<RicochetProjectile>("ThrowRicochet"));
    EXPECT_TRUE(ThrowsOnly<HomingPhysics>("ThrowHoming"));
}

TEST_F(SampleThrowsTest, TheRicochetAndHomingThrowsHaveACarrier) {
    const AnAbilitySO* ricochet = Resources::Load<AnAbilitySO>("Abilities/ThrowRicochet");
    const Weapon* fork = Resources::Load<Weapon>("Weapons/Fork");
    ASSERT_NE(fork, nullptr);
    // Compares addresses, so this also relies on Resources giving the weapon and the test the same
    // loaded ability.
    EXPECT_EQ(fork->ability.get(), ricochet);

    const AnAbilitySO* homing = Resources::Load<AnAbilitySO>("Abilities/ThrowHoming");
    const Weapon* sword = Resources::Load<Weapon>("Weapons/Sword");
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->ability.get(), homing);
}

}  // namespace
