/*
 * Plays the strike animation, then creates the _damage object from a callback on the caster once
 * kStrikeDelay has passed. An empty _damage leaves just the animation.
 */
#include "game/abilities/MeleeAbility.h"

#include "engine/anim/Animator.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"
#include "game/abilities/Strike.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"

using namespace engine;

namespace {
const TypeRegistration<MeleeAbility, AnAbilitySO> kType{"MeleeAbility"};
}  // namespace

void MeleeAbility::Fields(FieldVisitor& f) {
    AnAbilitySO::Fields(f);
    f("_damage", _damage);
    f("animationTrigger", animationTrigger);
}

void MeleeAbility::Prepare(Character* caster) {
    AnAbilitySO::Prepare(caster);
    if (_damage) PrepareCopies(_damage.get(), 2);  // a strike's, and the next one's
}

void MeleeAbility::UseAbility(Character* caster) {
    caster->animator->SetTrigger(animationTrigger);
    // StrikePoint is evaluated inside the callback, so the object appears ahead of where the
    // caster stands and faces at that moment. Its own rotation is the identity, whatever the
    // caster's heading.
    caster->InvokeCallback(kStrikeDelay, [this, caster] {
        if (_damage)
            Instantiate(_damage.get(), StrikePoint(caster), Quaternion::identity, Game::LevelParent());
    });
}
