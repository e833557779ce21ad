#pragma once

#include "engine/core/Routine.h"
#include "game/core/KVBehaviour.h"

/// Rises, shakes and crashes down, forever: up `_distance` over `_upDuration`, a rest of 1 s, a shake of
/// `_shakeDuration`, down `_distance` over `_downDuration`, a rest of 1 s.
class ObstacleFall : public KVBehaviour {
public:
    float _upDuration = 2.0f;
    float _shakeDuration = 1.0f;
    float _downDuration = 0.5f;
    float _distance = 3.0f;

    void Fields(engine::FieldVisitor& f) override;

protected:
    void Start() override;

private:
    engine::Routine Cycle();
};
