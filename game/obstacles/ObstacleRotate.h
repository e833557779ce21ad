#pragma once

#include "game/core/KVBehaviour.h"

/// Turns endlessly about its own z axis: half a turn per `_duration`, at a constant rate.
class ObstacleRotate : public KVBehaviour {
public:
    /// Seconds per half turn.
    float _duration = 1.0f;

    void Fields(engine::FieldVisitor& f) override;

protected:
    void Start() override;
};
