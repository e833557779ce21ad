/*
 * Flaps several times from one routine on the caster, each flap triggering the animation, changing
 * the velocity and playing the sound.
 */
#include "game/abilities/FlyAbility.h"

#include "engine/anim/Animator.h"
#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/Character.h"

using namespace engine;

namespace {
const TypeRegistration<FlyAbility, AnAbilitySO> kType{"FlyAbility"};
}  // namespace

void FlyAbility::Fields(FieldVisitor& f) {
    AnAbilitySO::Fields(f);
    f("nbFlaps", nbFlaps);
    f("flapDelay", flapDelay);
    f("flapForce", flapForce);
}

// The duration is one flapDelay per flap. Three flaps at 0.5 s give 1.5 s; with frames of 0.02 s
// they come at elapsed 0, 0.52 and 1.04, and 1.56 ends the loop.
void FlyAbility::UseAbility(Character* caster) {
    // The routine belongs to the caster, so it ends with it.
    caster->StartRoutine(InvokeIntervals(0.0f, flapDelay, flapDelay * static_cast<float>(nbFlaps),
                                         [this, caster] { Flap(caster); }));
}

void FlyAbility::Flap(Character* caster) const {
    caster->animator->SetTrigger("Fly");
    caster->rb->AddForce(flapForce, ForceMode::VelocityChange);
    PlaySound();
}
