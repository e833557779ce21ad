#pragma once

#include "game/detectors/ATargetDetector.h"

/// Whatever a sphere swept forward from an eye point hits first on the targeted layers.
class SphereCastTargetDetector : public ATargetDetector {
public:
    // Level data.
    /// Start point of the sweep; it sweeps along its forward axis.
    engine::Ref<engine::Transform> rayCastOrigin;
    float sphereCastRadius = 0.0f;
    float sphereCastRange = 0.0f;

    void Fields(engine::FieldVisitor& f) override;

protected:
    engine::Transform* SearchForTarget() override;
};
