/*
 * Slides an object with tweens in one of two ways. The one-sided form is a single looping tween,
 * while the centred form is a coroutine that starts each cycle anew; both get their moves from the
 * same helper.
 */
#include "game/obstacles/ObstacleMove.h"

#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/tween/Tween.h"

using namespace engine;

namespace {
const TypeRegistration<ObstacleMove, KVBehaviour> kType{"ObstacleMove"};
}

void ObstacleMove::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("_distance", _distance);
    f("_duration", _duration);
    f("_center", _center);
    f("_ease", _ease);
}

void ObstacleMove::Start() {
    if (_center) {
        StartRoutine(Swing());
    } else {
        // One endless tween: its pace is fixed here.
        MoveBy(1.0f).SetLoops(-1, LoopType::Yoyo);
    }
}

Tween ObstacleMove::MoveBy(float steps) {
    // The world right axis is added to the local position as it is.
    Transform* t = transform();
    // The sign of `steps` sets the direction only; the absolute value keeps the duration positive,
    // so -2 steps take two durations.
    return Tweens::LocalMove(t, t->localPosition() + t->right() * (_distance * steps),
                             _duration * std::fabs(steps))
        .SetEase(_ease);
}

// With distance 1 and duration 1 the offset goes from 0 to 1 in 1 s, then to -1 and back to 1 in 2
// s each, which fills the 4 s wait.
Routine ObstacleMove::Swing() {
    MoveBy(1.0f);
    co_await WaitForSeconds(_duration);
    while (true) {
        Ref<ObstacleMove> self(this);
        MoveBy(-2.0f).OnComplete([self] {
            if (self) self->MoveBy(2.0f);
        });
        co_await WaitForSeconds(4.0f * _duration);
    }
}
