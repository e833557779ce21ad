#include "game/abilities/SpeedBoost.h"

#include "engine/anim/Animator.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"
#include "game/character/Character.h"

using namespace engine;

namespace {
const TypeRegistration<SpeedBoost, AnAbilitySO> kType{"SpeedBoost"};
}  // namespace

void SpeedBoost::Fields(FieldVisitor& f) {
    AnAbilitySO::Fields(f);
    f("fxBoostActive", fxBoostActive);
    f("speedMultiplier", speedMultiplier);
    f("animSpeedMultiplier", animSpeedMultiplier);
}

void SpeedBoost::Prepare(Character* caster) {
    AnAbilitySO::Prepare(caster);
    // One at a time: it goes when the cooldown starts; the second covers the frame it goes in.
    if (fxBoostActive) PrepareCopies(fxBoostActive->gameObject(), 2);
}

void SpeedBoost::UseAbility(Character* caster) {
    PlaySound();
    caster->animator->speed = animSpeedMultiplier;
    // Starts from speedBase, not the current runSpeed, so boosts do not multiply: base 25 with a
    // multiplier of 1.5 gives 37.5 on each use.
    caster->runSpeed = caster->speedBase * speedMultiplier;
    // Its own clock: the boost ends after the active time whatever the holder does meanwhile.
    caster->Invoke("NormalSpeed", activeTime);
    if (fxBoostActive) _fxBoostActive = Instantiate(fxBoostActive.get(), caster->transform());
}

void SpeedBoost::OnEnterCooldown() {
    if (_fxBoostActive) Object::Destroy(_fxBoostActive->gameObject());
}
