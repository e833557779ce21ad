/*
 * Tests for ground with a sphere overlap on each physics step. Colliders on the ignore list, at
 * first the object's own, do not count. The event fires only on the change from not grounded to
 * grounded.
 */
#include "game/mounts/GroundDetector.h"

#include <algorithm>
#include <span>

#include "engine/core/Fields.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

using namespace engine;

namespace {
const TypeRegistration<GroundDetector, KVBehaviour> kType{"GroundDetector"};
}  // namespace

void GroundDetector::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("_height", _height);
    f("_radius", _radius);
}

void GroundDetector::Awake() {
    KVBehaviour::Awake();
    SetCollidersToIgnore(GetComponentsInChildren<Collider>(true));
}

void GroundDetector::SetCollidersToIgnore(const std::vector<Collider*>& colliders) {
    _collidersToIgnore.clear();
    for (Collider* c : colliders) _collidersToIgnore.emplace_back(c);
}

void GroundDetector::AddColliderToIgnore(const std::vector<Collider*>& colliders) {
    std::erase_if(_collidersToIgnore, [](const Ref<Collider>& c) { return !c; });
    for (Collider* c : colliders) _collidersToIgnore.emplace_back(c);
}

bool GroundDetector::IsIgnored(const Collider* collider) const {
    return std::any_of(_collidersToIgnore.begin(), _collidersToIgnore.end(),
                       [collider](const Ref<Collider>& c) { return c.get() == collider; });
}

void GroundDetector::FixedUpdate() {
    // With the default height 0.1 and radius 0.3 the sphere reaches from 0.2 below the object's
    // position to 0.4 above it.
    const glm::vec3 centre = transform()->position() + Vector3::up * _height;
    const int count = Physics::OverlapSphereNonAlloc(centre, _radius, std::span<Collider*>(_hits));
    bool grounded = false;
    // One collider off the ignore list is enough, so the loop stops there.
    for (int i = 0; i < count && !grounded; ++i) grounded = !IsIgnored(_hits[static_cast<size_t>(i)]);
    _grounded = grounded;
    // _grounded is already updated, so a listener that asks Grounded() gets true. An object that
    // starts on the ground fires on its first step.
    if (grounded && !_lastFrameGrounded) _onGrounded.Invoke();
    _lastFrameGrounded = _grounded;
}
