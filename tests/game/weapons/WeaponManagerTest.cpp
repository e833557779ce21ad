/*
 * Checks how WeaponManager finds a weapon by name in its public list. The test creates the
 * weapons, fills the list by hand and compares the returned pointers, so both order and identity
 * count.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "game/weapons/HandWeapon.h"
#include "game/weapons/WeaponManager.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class WeaponManagerTest : public kvtest::EngineTest {
protected:
    // Returns a base pointer either way; the flag changes only the dynamic type of the component.
    Weapon* MakeWeapon(WeaponName name, bool hand = false) {
        GameObject* go = GameObject::Create("Weapon");
        Weapon* w = hand ? go->AddComponent<HandWeapon>() : go->AddComponent<Weapon>();
        w->weaponName = name;
        return w;
    }
};

TEST_F(WeaponManagerTest, GetWeaponReturnsTheFirstEntryOfThatName) {
    WeaponManager* manager = GameObject::Create("WeaponManager")->AddComponent<WeaponManager>();
    Weapon* katana = MakeWeapon(WeaponName::Katana, true);
    Weapon* fan = MakeWeapon(WeaponName::Fan);
    Weapon* secondFan = MakeWeapon(WeaponName::Fan, true);
    // The empty first slot must not break a lookup, and with two fans in the list the earlier one
    // has to win.
    manager->weapons = {nullptr, katana, fan, secondFan};

    EXPECT_EQ(WeaponManager::Instance(), manager);
    EXPECT_EQ(manager->GetWeapon(WeaponName::Katana), katana);
    EXPECT_EQ(manager->GetWeapon(WeaponName::Fan), fan);
    EXPECT_EQ(manager->GetWeapon(WeaponName::Axe), nullptr);
    EXPECT_EQ(manager->GetWeapon(WeaponName::None), nullptr);
    EXPECT_NE(dynamic_cast<HandWeapon*>(manager->GetWeapon(WeaponName::Katana)), nullptr);
}

}  // namespace
