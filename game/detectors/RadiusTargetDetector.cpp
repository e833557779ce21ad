/*
 * Finds the nearest collider on the targeted layers and returns its transform, or nothing. A
 * sphere query fills a fixed buffer, a filter copies the usable entries to a second one, and
 * sorting by distance from the eye brings the nearest to the front. Only that one is tested for
 * walls; when it is hidden, farther candidates are not tried.
 */
#include "game/detectors/RadiusTargetDetector.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/Layers.h"
#include "engine/core/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"

using namespace engine;

namespace {
const TypeRegistration<RadiusTargetDetector, ATargetDetector> kType{"RadiusTargetDetector"};
}

void RadiusTargetDetector::Fields(FieldVisitor& f) {
    ATargetDetector::Fields(f);
    f("aggroRadius", aggroRadius);
    f("excludeSelf", excludeSelf);
    f("seeThroughWalls", seeThroughWalls);
    f("rayCastOrigin", rayCastOrigin);
}

void RadiusTargetDetector::Awake() {
    ATargetDetector::Awake();
    _possibleTargets.fill(nullptr);
}

glm::vec3 RadiusTargetDetector::EyePosition() const {
    // Without an eye point the detector looks from its own position.
    return rayCastOrigin ? rayCastOrigin->position() : transform()->position();
}

Transform* RadiusTargetDetector::SearchForTarget() {
    // The sphere is centred on the detector itself, while the distances below are measured from
    // the eye. The buffer limits one search to MAX_TARGETS colliders.
    const int found = Physics::OverlapSphereNonAlloc(transform()->position(), aggroRadius, _possibleTargets,
                                                     targetedLayers, QueryTriggerInteraction::Ignore);
    if (found == 0) return nullptr;

    int kept = 0;
    for (int i = 0; i < found; ++i) {
        Collider* collider = _possibleTargets[static_cast<size_t>(i)];
        if (!collider) continue;
        // Only colliders on this very transform are skipped; those on child objects stay
        // candidates.
        if (excludeSelf && collider->transform() == transform()) continue;
        _candidates[static_cast<size_t>(kept++)] = collider;
    }
    if (kept == 0) return nullptr;

    const glm::vec3 eye = EyePosition();
    auto distance = [&eye](const Collider* c) { return glm::distance(c->transform()->position(), eye); };
    // Nearest first, ties in query order; an insertion sort, as std::stable_sort takes a heap buffer.
    for (int i = 1; i < kept; ++i) {
        Collider* moving = _candidates[static_cast<size_t>(i)];
        const float d = distance(moving);
        int j = i;
        // Distances 5, 3, 4 become 3, 5, 4 and then 3, 4, 5. The strict comparison keeps equal
        // distances in their order.
        for (; j > 0 && d < distance(_candidates[static_cast<size_t>(j - 1)]); --j)
            _candidates[static_cast<size_t>(j)] = _candidates[static_cast<size_t>(j - 1)];
        _candidates[static_cast<size_t>(j)] = moving;
    }
    Collider* candidate = _candidates[0];

    if (seeThroughWalls || WallCheck(eye, candidate)) return candidate->transform();
    return nullptr;
}

bool RadiusTargetDetector::WallCheck(const glm::vec3& origin, Collider* target) const {
    const glm::vec3 direction = Vector3::Normalized(target->ClosestPoint(origin) - origin);
    RaycastHit hit;
    // Targeted layers are in the mask because the ray must be able to hit the target itself.
    // Another target in front therefore blocks the view just as a "Default" wall does, while
    // colliders on other layers do not.
    const int mask = LayerMask::GetMask({"Default"}) | targetedLayers;
    if (!Physics::Raycast(origin, direction, hit, Mathf::Infinity, mask)) return false;
    return hit.collider == target;
}
