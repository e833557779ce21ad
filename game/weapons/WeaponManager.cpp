/*
 * Keeps the weapon list as a visited field and looks weapons up by a linear scan.
 */
#include "game/weapons/WeaponManager.h"

#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"

using namespace engine;

namespace {
const TypeRegistration<WeaponManager, KVBehaviour> kType{"WeaponManager"};
}  // namespace

void WeaponManager::Fields(FieldVisitor& f) {
    KVSingleton<WeaponManager>::Fields(f);
    f("weapons", weapons);
}

Weapon* WeaponManager::GetWeapon(WeaponName weaponName) const {
    // Empty slots are skipped. The caller gets the listed object itself, not a copy.
    for (const Ref<Weapon>& weapon : weapons)
        if (weapon && weapon->weaponName == weaponName) return weapon.get();
    return nullptr;
}
