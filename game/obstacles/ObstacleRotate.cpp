#include "game/obstacles/ObstacleRotate.h"

#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/tween/Tween.h"

using namespace engine;

namespace {
const TypeRegistration<ObstacleRotate, KVBehaviour> kType{"ObstacleRotate"};
}

void ObstacleRotate::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("_duration", _duration);
}

void ObstacleRotate::Start() {
    // Each half turn starts again from the start rotation, which a half-turn-symmetric part hides.
    Tweens::RotateBy(transform(), Vector3::forward, 180.0f, _duration)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Restart);
}
