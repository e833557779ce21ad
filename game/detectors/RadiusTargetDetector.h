#pragma once

#include <array>

#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "game/detectors/ATargetDetector.h"

/// The nearest target collider within a sphere around the detector, measured from an eye point;
/// unless it sees through walls, only when a ray from the eye reaches that nearest one.
class RadiusTargetDetector : public ATargetDetector {
public:
    static constexpr int MAX_TARGETS = 10;

    float aggroRadius = 0.0f;
    /// Skips colliders on the detector's own transform.
    bool excludeSelf = false;
    bool seeThroughWalls = false;
    /// The eye point: distances are measured from it and the wall check starts there.
    engine::Ref<engine::Transform> rayCastOrigin;

    void Fields(engine::FieldVisitor& f) override;
    void Awake() override;

protected:
    engine::Transform* SearchForTarget() override;

private:
    /// Whether a ray from `origin` toward the nearest point of `target` meets `target` first, with
    /// "Default" and the targeted layers in the way.
    bool WallCheck(const glm::vec3& origin, engine::Collider* target) const;
    glm::vec3 EyePosition() const;

    // Reused every step, so the search allocates nothing.
    std::array<engine::Collider*, MAX_TARGETS> _possibleTargets{};
    std::array<engine::Collider*, MAX_TARGETS> _candidates{};
};
