#pragma once

#include <functional>

#include <glm/glm.hpp>

#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/math/AnimationCurve.h"

/// Hops of one object onto another.
class TransformHelper {
public:
    /// A routine that moves `origin` along a hop onto `target` + `targetOffset`, reading the target's
    /// position again at every step so that the hop follows it: each frame (at its end) `origin` is put at
    /// the fraction timer / `duration` of the straight line from where it started, raised by
    /// `jumpCurve`(fraction) × `jumpHeight`, and turned to face its motion; once the timer passes
    /// `duration`, `onComplete` runs and the routine ends. A duration of 0 or less lands on the target
    /// and completes at once. The routine ends without completing if either object is destroyed.
    static engine::Routine DynamicDoJump(engine::Transform* origin, engine::Transform* target,
                                         glm::vec3 targetOffset, engine::AnimationCurve jumpCurve,
                                         float jumpHeight, float duration, std::function<void()> onComplete);
};
