#pragma once

#include <functional>
#include <string>

#include "engine/core/Engine.h"

namespace engine {

/// Scripts the social stand-in. Times are real seconds.
struct SocialSettings {
    /// The initialisation succeeds (the SDK then reports itself initialised).
    bool initSucceeds = true;
    float initLatency = 0.2f;
};

/// Stand-in for the social SDK: initialisation with an init-complete and a hide callback, app
/// activation. Calls are recorded in `SdkLog` under "Social".
class SocialSdk : public EngineModule {
public:
    explicit SocialSdk(Engine&) {}

    static SocialSdk& Get() { return Engine::Current().Module<SocialSdk>(); }

    SocialSettings settings;

    bool IsInitialized() const { return _initialized; }
    /// Initialises the SDK: `onInitComplete` runs on a later frame (then `IsInitialized` tells the
    /// outcome); `onHide` runs whenever the SDK hides the game (false) or shows it again (true).
    void Init(std::function<void()> onInitComplete, std::function<void(bool isGameShown)> onHide);
    /// Reports the application's activation.
    void ActivateApp();
    int activations() const { return _activations; }

    /// The SDK takes the screen (`isGameShown` false) or gives it back (true): the hide callback runs
    /// on a later frame. For tests and the window.
    void SimulateHide(bool isGameShown);

private:
    bool _initialized = false;
    bool _initializing = false;
    int _activations = 0;
    std::function<void(bool)> _onHide;
};

}  // namespace engine
