/*
 * Sweeps a sphere along the eye's forward axis and returns the transform of the first hit, or
 * nothing within range. Without an eye point it uses its own transform.
 */
#include "game/detectors/SphereCastTargetDetector.h"

#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"

using namespace engine;

namespace {
const TypeRegistration<SphereCastTargetDetector, ATargetDetector> kType{"SphereCastTargetDetector"};
}

void SphereCastTargetDetector::Fields(FieldVisitor& f) {
    ATargetDetector::Fields(f);
    f("rayCastOrigin", rayCastOrigin);
    f("sphereCastRadius", sphereCastRadius);
    f("sphereCastRange", sphereCastRange);
}

Transform* SphereCastTargetDetector::SearchForTarget() {
    const Transform* eye = rayCastOrigin ? rayCastOrigin.get() : transform();
    RaycastHit hit;
    // Only the targeted layers are queried, so objects on other layers never block the sweep, and
    // trigger colliders are ignored.
    if (!Physics::SphereCast(eye->position(), sphereCastRadius, Vector3::Normalized(eye->forward()), hit,
                             sphereCastRange, targetedLayers, QueryTriggerInteraction::Ignore))
        return nullptr;
    return hit.transform;
}
