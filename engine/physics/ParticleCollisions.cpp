/*
 * Turns a particle's move into a ray query of exactly the move's length and copies the nearest hit
 * into the particle system's own hit type.
 */
#include "engine/physics/ParticleCollisions.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

bool ParticleSegmentCast(const glm::vec3& from, const glm::vec3& to, int layerMask, ParticleHit& hit) {
    const glm::vec3 move = to - from;
    const float length = glm::length(move);
    // Written as a negated comparison so that a NaN length also returns false here, before the
    // division by it.
    if (!(length > 1e-6f)) return false;
    RaycastHit rayHit;
    if (!Physics::Raycast(from, move / length, rayHit, length, layerMask, QueryTriggerInteraction::Ignore))
        return false;
    hit.point = rayHit.point;
    hit.normal = rayHit.normal;
    hit.collider = rayHit.collider;
    hit.object = rayHit.rigidbody ? rayHit.rigidbody->gameObject() : rayHit.collider->gameObject();
    return true;
}

}  // namespace engine
