#pragma once

#include "engine/assets/Fields.h"
#include "game/weapons/WeaponName.h"

/// The equipped weapon as saved: {"weaponName": integer}.
struct WeaponData {
    WeaponName weaponName = WeaponName::None;

    void Fields(engine::FieldVisitor& f) { f("weaponName", weaponName); }
};
