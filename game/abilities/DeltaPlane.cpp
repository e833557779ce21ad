#include "game/abilities/DeltaPlane.h"

#include "engine/anim/Animator.h"
#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/Character.h"

using namespace engine;

namespace {
const TypeRegistration<DeltaPlane, AnAbilitySO> kType{"DeltaPlane"};
// On the ground the glider opens once the take-off jump has lifted the character.
constexpr float kOpenDelay = 1.0f;
}  // namespace

void DeltaPlane::Fields(FieldVisitor& f) {
    AnAbilitySO::Fields(f);
    f("animatorOpenTrigger", animatorOpenTrigger);
    f("animatorCloseTrigger", animatorCloseTrigger);
    f("jumpForce", jumpForce);
    f("gravityResistance", gravityResistance);
    f("speedMultiplier", speedMultiplier);
}

void DeltaPlane::UseAbility(Character* caster) {
    _caster = caster;
    if (caster->_isGrounded) {
        caster->Jump(jumpForce, /*sound=*/true, /*forceJump=*/false);
        // The delay belongs to the caster, so it ends with it.
        caster->InvokeCallback(kOpenDelay, [this, caster] { Open(caster); });
    } else {
        caster->Jump(jumpForce * 0.5f, /*sound=*/false, /*forceJump=*/true);
        Open(caster);
    }
}

void DeltaPlane::Open(Character* caster) {
    PlaySound();
    caster->animator->SetTrigger(animatorOpenTrigger);
    // Must be read before SetDrag replaces it, since OnEnterCooldown restores this value.
    _initialDrag = caster->rb->drag();
    caster->rb->SetDrag(gravityResistance);
    // Based on speedBase, not on the current runSpeed, so an earlier boost is not multiplied
    // again.
    caster->runSpeed = caster->speedBase * speedMultiplier;
}

void DeltaPlane::OnEnterCooldown() {
    if (!_caster) return;
    _caster->NormalSpeed();
    _caster->animator->SetTrigger(animatorCloseTrigger);
    _caster->rb->SetDrag(_initialDrag);
}
