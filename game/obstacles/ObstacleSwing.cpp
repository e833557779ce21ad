/*
 * Sets up one endless back-and-forth tween at the start. By default it turns from 0 to 45 degrees
 * in 1 s and back in the next, never to the other side.
 */
#include "game/obstacles/ObstacleSwing.h"

#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/tween/Tween.h"

using namespace engine;

namespace {
const TypeRegistration<ObstacleSwing, KVBehaviour> kType{"ObstacleSwing"};
}

void ObstacleSwing::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("_maxAngle", _maxAngle);
    f("_duration", _duration);
    f("_ease", _ease);
}

void ObstacleSwing::Start() {
    Tweens::RotateBy(transform(), Vector3::forward, _maxAngle, _duration)
        .SetEase(_ease)
        .SetLoops(-1, LoopType::Yoyo);
}
