#pragma once

#include "engine/core/Object.h"
#include "engine/ui/Sprite.h"
#include "game/abilities/AnAbilitySO.h"
#include "game/core/KVBehaviour.h"
#include "game/weapons/WeaponName.h"

/// A weapon as the weapon list describes it: its name, its icon and the ability it gives.
class Weapon : public KVBehaviour {
public:
    WeaponName weaponName = WeaponName::None;
    engine::Ref<engine::Sprite> sprite;
    /// Carried with the data; the game does not read it.
    float damage = 0.0f;
    engine::Ref<AnAbilitySO> ability;

    void Fields(engine::FieldVisitor& f) override;
};
