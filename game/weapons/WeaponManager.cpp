#include "game/weapons/WeaponManager.h"

#include "engine/assets/Fields.h"
#include "engine/assets/TypeRegistry.h"

using namespace engine;

namespace {
const TypeRegistration<WeaponManager, KVBehaviour> kType{"WeaponManager"};
}  // namespace

void WeaponManager::Fields(FieldVisitor& f) {
    KVSingleton<WeaponManager>::Fields(f);
    f("weapons", weapons);
}

Weapon* WeaponManager::GetWeapon(WeaponName weaponName) const {
    for (const Ref<Weapon>& weapon : weapons)
        if (weapon && weapon->weaponName == weaponName) return weapon.get();
    return nullptr;
}
