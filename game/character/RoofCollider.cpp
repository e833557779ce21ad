/*
 * Disables the listed colliders once, in Start; empty entries are skipped, so the list may have
 * gaps.
 */
#include "game/character/RoofCollider.h"

#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"

namespace {
const engine::TypeRegistration<RoofCollider, KVBehaviour> kType{"RoofCollider"};
}

void RoofCollider::Fields(engine::FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("colliders", colliders);
}

void RoofCollider::Start() {
    for (auto& collider : colliders)
        if (collider) collider->SetEnabled(false);
}
