/*
 * Imitates a social SDK's start-up, activation count and hide events: requests are logged, and the
 * callbacks go through the callback queue instead of running inside the call.
 */
#include "engine/sdk/Social.h"

#include "engine/platform/CallbackQueue.h"
#include "engine/sdk/SdkLog.h"

namespace engine {

namespace {
constexpr const char* kSdk = "Social";
}

void SocialSdk::Init(std::function<void()> onInitComplete, std::function<void(bool)> onHide) {
    SdkLog::Get().Record(kSdk, "Init");
    _onHide = std::move(onHide);
    // A call made while one is pending replaces the hide callback but starts nothing, and its
    // completion callback is dropped.
    if (_initializing) return;
    _initializing = true;
    bool ok = settings.initSucceeds;
    CallbackQueue::Current().After(settings.initLatency, [this, ok, done = std::move(onInitComplete)] {
        _initializing = false;
        _initialized = ok;
        if (done) done();
    });
}

void SocialSdk::ActivateApp() {
    SdkLog::Get().Record(kSdk, "ActivateApp");
    if (_initialized) ++_activations;
}

void SocialSdk::SimulateHide(bool isGameShown) {
    SdkLog::Get().Record(kSdk, "SimulateHide", isGameShown ? "shown" : "hidden");
    CallbackQueue::Current().After(0.0f, [this, isGameShown] {
        if (_onHide) _onHide(isGameShown);
    });
}

}  // namespace engine
