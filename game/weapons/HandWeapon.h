#pragma once

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/weapons/Weapon.h"

/// A weapon also shown on the character: a copy on its back and a copy in its hand, each placed with
/// the local pose of the matching pivot inside the weapon object.
class HandWeapon : public Weapon {
public:
    engine::Ref<engine::Transform> backPivot;
    engine::Ref<engine::Transform> handPivot;

    void Fields(engine::FieldVisitor& f) override;
    bool ResetForReuse() override { return Weapon::ResetForReuse(); }
};
