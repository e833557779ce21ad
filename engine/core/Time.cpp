/*
 * Answers the static time queries from the current engine's TimeState, fetched anew on each call,
 * so an engine must be current. The running clocks stay in double and are narrowed to float only
 * on return.
 */
#include "engine/core/Time.h"

#include "engine/core/Engine.h"

namespace engine {

namespace {
const TimeState& T() { return Engine::Current().time(); }
}  // namespace

float Time::time() { return static_cast<float>(T().inFixedStep ? T().fixedTime : T().time); }
// In a fixed step a positive scale does not stretch the delta: 0.02 stays 0.02 at scale 2 and
// becomes 0 at scale 0.
float Time::deltaTime() { return T().inFixedStep ? T().fixedDeltaTime * (T().timeScale > 0 ? 1.0f : 0.0f) : T().deltaTime; }
float Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::unscaledTime() { return static_cast<float>(T().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(T().unscaledTime); }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
float Time::fixedTime() { return static_cast<float>(T().fixedTime); }
float Time::timeScale() { return T().timeScale; }
void Time::SetTimeScale(float scale) { Engine::Current().time().timeScale = scale < 0.0f ? 0.0f : scale; }
int Time::frameCount() { return T().frameCount; }

}  // namespace engine
