#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

/// Scaled game time for the services' throttles, in double precision so that a throttle of a few
/// hundredths of a second still resolves late in a long run.
namespace ScaledClock {

/// The current scaled time in seconds (the fixed-step time inside a fixed step).
inline double Now() {
    const engine::TimeState& t = engine::Engine::Current().time();
    return t.inFixedStep ? t.fixedTime : t.time;
}

/// True while `now` is still before `until`. Frame times are summed in floating point, so a time that
/// reaches `until` within the engine's tolerance counts as reached.
inline bool Before(double now, double until) {
    return now + engine::kTimeEpsilon < until;
}

}  // namespace ScaledClock
