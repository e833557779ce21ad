/*
 * Registers the two weapon types and reports their fields to a visitor, each class calling its
 * base before adding its own.
 */
#include "game/weapons/Weapon.h"

#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"
#include "game/weapons/HandWeapon.h"

using namespace engine;

namespace {
const TypeRegistration<Weapon, KVBehaviour> kWeaponType{"Weapon"};
// Follows Weapon, its declared base, because constants in one file are initialised from top to
// bottom.
const TypeRegistration<HandWeapon, Weapon> kHandWeaponType{"HandWeapon"};
}  // namespace

void Weapon::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("weaponName", weaponName);
    f("sprite", sprite);
    f("damage", damage);
    f("ability", ability);
}

void HandWeapon::Fields(FieldVisitor& f) {
    Weapon::Fields(f);
    f("backPivot", backPivot);
    f("handPivot", handPivot);
}
