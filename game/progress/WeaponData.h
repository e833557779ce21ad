#pragma once

#include "engine/core/Fields.h"
#include "game/weapons/WeaponName.h"

/// The equipped weapon as saved: {"weaponName": integer}.
struct WeaponData {
    WeaponName weaponName = WeaponName::None;

    void Fields(engine::FieldVisitor& f) { f("weaponName", weaponName); }
};
