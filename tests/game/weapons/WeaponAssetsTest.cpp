/*
 * Loads all templates from the "Abilities" and "Weapons" folders and checks the fields that have
 * to be filled in on them. Both tests walk over whatever a folder holds and put the asset's name
 * in a scoped trace, so that a failure points at the template at fault.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "game/abilities/AnAbilitySO.h"
#include "game/weapons/HandWeapon.h"
#include "game/weapons/Weapon.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class WeaponAssetsTest : public kvtest::EngineTest {};

TEST_F(WeaponAssetsTest, EveryAbilityLoadsWithItsIconAndTimes) {
    const auto abilities = Resources::LoadAll<AnAbilitySO>("Abilities");
    ASSERT_GE(abilities.size(), 10u);
    for (AnAbilitySO* a : abilities) {
        SCOPED_TRACE(a->name());
        EXPECT_TRUE(a->icon);
        EXPECT_GT(a->cooldownTime, 0.0f);
        EXPECT_GE(a->activeTime, 0.0f);
    }
    EXPECT_EQ(logs().Count(LogLevel::Error), 0);
}

TEST_F(WeaponAssetsTest, EveryWeaponNameHasATemplateWithAnAbility) {
    const auto weapons = Resources::LoadAll<Weapon>("Weapons");
    std::set<int> names;
    for (Weapon* w : weapons) {
        SCOPED_TRACE(w->gameObject()->name());
        names.insert(static_cast<int>(w->weaponName));
        EXPECT_TRUE(w->sprite);
        EXPECT_TRUE(w->ability);
        if (auto* hand = dynamic_cast<HandWeapon*>(w)) {
            // ASSERT, not EXPECT, because the parent checks below dereference both pivots.
            ASSERT_TRUE(hand->backPivot);
            ASSERT_TRUE(hand->handPivot);
            EXPECT_EQ(hand->backPivot->parent(), hand->transform());
            EXPECT_EQ(hand->handPivot->parent(), hand->transform());
        }
    }
    // The set drops duplicates, so two templates may share a name, but a gap or a value outside 1
    // to 10 fails.
    EXPECT_EQ(names, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

}  // namespace
