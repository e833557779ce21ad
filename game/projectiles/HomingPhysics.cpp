/*
 * Pushes a thrown body once on waking, then leaves its flight to physics. A collision with
 * something other than the detector's current target redirects the horizontal velocity toward that
 * target, while touching the target itself changes nothing.
 */
#include "game/projectiles/HomingPhysics.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"

using namespace engine;

namespace {
const TypeRegistration<HomingPhysics, KVBehaviour> kType{"HomingPhysics"};
}

void HomingPhysics::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("radiusTargetDetector", radiusTargetDetector);
    f("bounceForce", bounceForce);
    f("_initialForce", _initialForce);
}

void HomingPhysics::Awake() {
    KVBehaviour::Awake();
    _rb = GetComponent<Rigidbody>();
    if (_rb) _rb->AddRelativeForce(_initialForce, ForceMode::VelocityChange);
}

void HomingPhysics::OnCollisionEnter(const Collision& collision) {
    Transform* target = radiusTargetDetector ? radiusTargetDetector->currentTarget.get() : nullptr;
    // With no target or no body, the bounce is left as physics made it.
    if (!target || !_rb) return;
    // A part of the target (a collider on one of its children) is the target too.
    const bool hitTarget = (collision.transform && collision.transform->IsChildOf(target)) ||
                           (collision.collider && collision.collider->transform()->IsChildOf(target));
    if (hitTarget) return;
    const glm::vec3 direction = Vector3::Normalized(AimPoint(target) - _rb->position());
    // The direction is normalized in three dimensions, so a height difference costs horizontal
    // speed: (0, 0.8, 0.6) with bounceForce 10 gives z = 6. The vertical velocity is kept.
    _rb->SetVelocity(glm::vec3(direction.x * bounceForce, _rb->velocity().y, direction.z * bounceForce));
}

glm::vec3 HomingPhysics::AimPoint(Transform* target) {
    if (const Collider* collider = target->gameObject()->GetComponentInChildren<Collider>())
        return collider->bounds().center;
    return target->position();
}
