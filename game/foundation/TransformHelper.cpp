/*
 * Carries one transform to another along a raised path, as a coroutine that takes one step per
 * frame. Each step recomputes the end point from the target, so the path bends when the target
 * moves, while the start point stays fixed.
 */
#include "game/foundation/TransformHelper.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {

// Turns `origin` to look along its step (identity for a zero step), then moves it.
void StepTo(Transform* origin, const glm::vec3& p) {
    // The rotation comes first: it needs the old position to get the direction of the step, which
    // would be zero after the move.
    origin->SetRotation(Quaternion::LookRotation(p - origin->position()));
    origin->SetPosition(p);
}

}  // namespace

Routine TransformHelper::DynamicDoJump(Transform* originPtr, Transform* targetPtr, glm::vec3 targetOffset,
                                       AnimationCurve jumpCurve, float jumpHeight, float duration,
                                       std::function<void()> onComplete) {
    Ref<Transform> origin(originPtr), target(targetPtr);
    float timer = 0.0f;
    glm::vec3 startPosition = origin->position();
    if (duration <= 0.0f) {
        // Nothing to interpolate over: land at once instead of dividing by zero.
        StepTo(origin.get(), target->position() + targetOffset);
        if (onComplete) onComplete();
        co_return;
    }
    for (;;) {
        // Either object may have been destroyed while the routine was suspended, so both handles
        // are tested before each step uses them.
        if (!origin || !target) {
            Log::Warning("DynamicDoJump: an object of the hop was destroyed; the hop stops");
            co_return;
        }
        if (timer > duration) {
            if (onComplete) onComplete();
            co_return;
        }
        float f = timer / duration;
        glm::vec3 end = target->position() + targetOffset;
        // With start height 0, end height 2, a fraction of 0.5, a curve value of 1 and a jump
        // height of 3, the line gives 1 and the curve adds 3, so y is 4.
        glm::vec3 p = startPosition + (end - startPosition) * Mathf::Clamp01(f);
        p.y += jumpCurve.Evaluate(f) * jumpHeight;
        StepTo(origin.get(), p);
        timer += Time::deltaTime();
        co_await EndOfFrame();
    }
}
