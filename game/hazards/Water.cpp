/*
 * Kills on trigger entry with no layer or tag filter; a collider without a damageable on itself or
 * above is ignored.
 */
#include "game/hazards/Water.h"

#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "game/damage/IDamageable.h"

using namespace engine;

namespace {
const TypeRegistration<Water, KVBehaviour> kType{"Water"};
}  // namespace

void Water::OnTriggerEnter(Collider* other) {
    if (auto* damageable = other->GetComponentInParent<IDamageable>()) damageable->Kill();
}
