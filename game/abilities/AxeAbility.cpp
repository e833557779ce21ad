/*
 * Triggers the swing animation at once and creates the wave from a callback on the caster
 * kStrikeDelay later. Prepare readies copies of that same wave template beforehand.
 */
#include "game/abilities/AxeAbility.h"

#include "engine/anim/Animator.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"
#include "game/abilities/Strike.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"

using namespace engine;

namespace {
const TypeRegistration<AxeAbility, AnAbilitySO> kType{"AxeAbility"};
}  // namespace

void AxeAbility::Fields(FieldVisitor& f) {
    AnAbilitySO::Fields(f);
    f("_fxWave", _fxWave);
    f("animationTrigger", animationTrigger);
    f("speedMultiplier", speedMultiplier);
}

void AxeAbility::Prepare(Character* caster) {
    AnAbilitySO::Prepare(caster);
    if (_fxWave) PrepareCopies(_fxWave.get(), 2);
}

void AxeAbility::UseAbility(Character* caster) {
    caster->animator->SetTrigger(animationTrigger);
    // The strike point is computed when the callback runs, so a caster that moved or turned during
    // the wind-up sends the wave from its new place. The rotation comes from the template, not
    // from the caster.
    caster->InvokeCallback(kStrikeDelay, [this, caster] {
        if (_fxWave)
            Instantiate(_fxWave.get(), StrikePoint(caster), _fxWave->transform()->rotation(),
                        Game::LevelParent());
    });
}
