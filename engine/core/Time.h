#pragma once

namespace engine {

/// Tolerance of time comparisons (waits, delayed calls and destructions): frame times and delays are
/// floats summed in doubles, so 5 frames of 0.02 s must reach a 0.1 s wait.
inline constexpr double kTimeEpsilon = 1e-5;

/// The clocks of one engine. Scaled time stands still at time scale 0; unscaled time never does.
/// Headless, "real" time is the sum of the frame times given to `Engine::Frame`, so runs repeat.
struct TimeState {
    double time = 0.0;
    double unscaledTime = 0.0;
    double fixedTime = 0.0;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.0f;
    int frameCount = 0;
    bool inFixedStep = false;
};

/// Static view of the current engine's clocks, in seconds.
class Time {
public:
    /// Scaled time since start; inside a fixed step, the fixed-step time.
    static float time();
    /// Scaled time of this frame; inside a fixed step, the fixed step.
    static float deltaTime();
    static float unscaledDeltaTime();
    static float unscaledTime();
    static float realtimeSinceStartup();
    static float fixedDeltaTime();
    static float fixedTime();
    static float timeScale();
    /// 0 freezes scaled time, fixed steps, scaled waits and tweens; per-frame hooks still run.
    static void SetTimeScale(float scale);
    /// Frames begun so far (0 before the first frame).
    static int frameCount();
};

}  // namespace engine
