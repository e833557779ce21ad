/*
 * Drives a crusher from a single endless coroutine that starts a tween, waits out its length and
 * starts the next. The waits alone keep the steps apart, since no tween reports its completion.
 * With the default values one cycle takes 3 + 1 + 1.5 = 5.5 s.
 */
#include "game/obstacles/ObstacleFall.h"

#include "engine/core/Fields.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/tween/Tween.h"

using namespace engine;

namespace {
const TypeRegistration<ObstacleFall, KVBehaviour> kType{"ObstacleFall"};
constexpr float kRest = 1.0f;
}  // namespace

void ObstacleFall::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("_upDuration", _upDuration);
    f("_shakeDuration", _shakeDuration);
    f("_downDuration", _downDuration);
    f("_distance", _distance);
}

void ObstacleFall::Start() {
    StartRoutine(Cycle());
}

Routine ObstacleFall::Cycle() {
    Transform* t = transform();
    while (true) {
        Tweens::Move(t, t->position() + Vector3::up * _distance, _upDuration).SetEase(Ease::Linear);
        co_await WaitForSeconds(_upDuration + kRest);
        Tweens::ShakePosition(t, _shakeDuration, 0.5f, 10, 90.0f, true).SetEase(Ease::Linear);
        co_await WaitForSeconds(_shakeDuration);
        // The target is relative to the present position, so the rise and the shake must have
        // ended before it is computed.
        Tweens::Move(t, t->position() - Vector3::up * _distance, _downDuration).SetEase(Ease::OutExpo);
        co_await WaitForSeconds(_downDuration + kRest);
    }
}
