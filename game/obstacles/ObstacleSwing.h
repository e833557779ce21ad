#pragma once

#include "engine/math/Ease.h"
#include "game/core/KVBehaviour.h"

/// Swings about its own z axis, endlessly, between its start rotation and that rotation turned by
/// `_maxAngle` degrees.
class ObstacleSwing : public KVBehaviour {
public:
    /// Degrees.
    float _maxAngle = 45.0f;
    /// Seconds per swing.
    float _duration = 1.0f;
    engine::Ease _ease = engine::Ease::InOutSine;

    void Fields(engine::FieldVisitor& f) override;

protected:
    void Start() override;
};
