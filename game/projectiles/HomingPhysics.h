#pragma once

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/KVBehaviour.h"
#include "game/detectors/RadiusTargetDetector.h"

/// A physical thrown item: pushed once at launch, then every bounce off something other than its target
/// turns its horizontal velocity toward the target.
class HomingPhysics : public KVBehaviour {
public:
    // Editor values.
    /// Its `currentTarget` is the target.
    engine::Ref<RadiusTargetDetector> radiusTargetDetector;
    /// Horizontal speed scale after a bounce.
    float bounceForce = 0.0f;
    /// Velocity change at launch, in the projectile's own axes.
    glm::vec3 _initialForce{0.0f};

    void Fields(engine::FieldVisitor& f) override;
    void Awake() override;

protected:
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    /// The centre of the first collider in the target's hierarchy, else the target's position.
    static glm::vec3 AimPoint(engine::Transform* target);

    engine::Ref<engine::Rigidbody> _rb;
};
