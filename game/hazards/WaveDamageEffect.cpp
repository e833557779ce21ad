/*
 * Widens a sphere collider over a short time and kills each samurai whose collider enters it.
 * Start sets up both the removal and the growth, and the trigger hook does the killing.
 */
#include "game/hazards/WaveDamageEffect.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "game/enemies/Samurai.h"
#include "game/foundation/KVTool.h"

using namespace engine;

namespace {
const TypeRegistration<WaveDamageEffect, KVBehaviour> kType{"WaveDamageEffect"};
}

void WaveDamageEffect::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("_endScale", _endScale);
}

void WaveDamageEffect::Start() {
    // Growth takes 0.2 s of this 1 s life, so the sphere stays at full size for the remaining 0.8
    // s or so.
    Object::Destroy(gameObject(), LIFETIME);
    _collider = gameObject()->GetComponent<SphereCollider>();
    // The routine is this component's own, so `this` outlives it; a lone pointer is held without the heap.
    StartRoutine(KVTool::MoveValue(
        [this](float radius) {
            // With the default end scale of 2, the radius halfway through is 0.5 + 0.5 × 1.5 =
            // 1.25.
            if (_collider) _collider->SetRadius(radius);
        },
        START_RADIUS, _endScale, GROW_TIME));
}

void WaveDamageEffect::OnTriggerEnter(Collider* other) {
    // Only the collider's own object is searched, not its parents.
    if (Samurai* samurai = other->gameObject()->GetComponent<Samurai>()) samurai->Kill();
}
