#pragma once

#include "engine/core/Routine.h"
#include "engine/tween/Tween.h"
#include "game/core/KVBehaviour.h"

/// Slides back and forth along its right direction: around its start (`_center`) or between its start
/// and one side. The centred form reads `_duration` at every move, so a change slows its next move.
class ObstacleMove : public KVBehaviour {
public:
    /// Amplitude along the right direction.
    float _distance = 1.0f;
    /// Seconds of one move of `_distance`; others change it.
    float _duration = 1.0f;
    bool _center = true;
    engine::Ease _ease = engine::Ease::InOutSine;

    void Fields(engine::FieldVisitor& f) override;

protected:
    void Start() override;

private:
    engine::Routine Swing();
    /// A local move by `steps` times `_distance` along the right direction over `steps` durations.
    engine::Tween MoveBy(float steps);
};
