#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "game/core/KVSingleton.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponName.h"

/// The registry of the game's weapons (templates), one per scene.
class WeaponManager : public KVSingleton<WeaponManager> {
public:
    std::vector<engine::Ref<Weapon>> weapons;

    void Fields(engine::FieldVisitor& f) override;

    /// The first entry named `weaponName`, or nullptr.
    Weapon* GetWeapon(WeaponName weaponName) const;
};
