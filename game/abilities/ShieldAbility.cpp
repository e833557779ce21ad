#include "game/abilities/ShieldAbility.h"

#include "engine/assets/Instantiate.h"
#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"
#include "game/character/Character.h"

using namespace engine;

namespace {
const TypeRegistration<ShieldAbility, AnAbilitySO> kType{"ShieldAbility"};
}  // namespace

void ShieldAbility::Fields(FieldVisitor& f) {
    AnAbilitySO::Fields(f);
    f("fxShield", fxShield);
    f("shieldOffset", shieldOffset);
}

void ShieldAbility::Prepare(Character* caster) {
    AnAbilitySO::Prepare(caster);
    // One at a time: it goes when the cooldown starts; the second covers the frame it goes in.
    if (fxShield) PrepareCopies(fxShield->gameObject(), 2);
}

void ShieldAbility::UseAbility(Character* caster) {
    Transform* body = caster->transform();
    if (fxShield)
        _fxShieldInstance =
            Instantiate(fxShield.get(), body->position() + shieldOffset, Quaternion::identity, body);
    // Never shortens a longer invincibility (the spawn protection).
    caster->SetInvincible(activeTime, false);
}

void ShieldAbility::OnEnterCooldown() {
    // Destroys the copy, not the fxShield template; without a template there is no copy to remove.
    if (_fxShieldInstance) Object::Destroy(_fxShieldInstance->gameObject());
}
