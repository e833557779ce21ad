/*
 * Waits for a configured app id at wake-up, then either reports the activation at once or starts
 * the social SDK and lets its callbacks do so. The enable flag set there gates both callbacks, so
 * without an app id neither has any effect.
 */
#include "services/bridges/FBManager.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/sdk/Social.h"
#include "services/KVConfig.h"
#include "services/KVManager.h"

namespace {
const engine::TypeRegistration<FBManager, BaseManager> kType{"FBManager"};
}  // namespace

void FBManager::Awake() {
    KVMANAGER->SetSlot(this);
    if (KVMANAGER->kvConfig->FbAppId.empty()) {
        KVConfig::LogWarning("[Facebook] not init");
        return;
    }
    _isEnable = true;
    engine::SocialSdk& sdk = engine::SocialSdk::Get();
    if (sdk.IsInitialized()) {
        InitCallback();
        return;
    }
    // Both callbacks hold this reference and test it before use, because the SDK keeps them after
    // Awake has returned.
    engine::Ref<FBManager> self(this);
    sdk.Init(
        [self] {
            if (self) self->InitCallback();
        },
        [self](bool isGameShown) {
            if (self) self->OnHide(isGameShown);
        });
}

void FBManager::InitCallback() {
    if (!_isEnable) return;
    engine::SocialSdk& sdk = engine::SocialSdk::Get();
    if (sdk.IsInitialized()) {
        sdk.ActivateApp();
    } else {
        engine::Log::Info("Failed to Initialize the Facebook SDK");
    }
}

void FBManager::OnHide(bool isGameShown) {
    // Hiding sets the time scale to 0, so game time stops until the SDK shows the game again.
    if (!_isEnable) return;
    // Back to 1, not to the scale before the hide.
    engine::Time::SetTimeScale(isGameShown ? 1.0f : 0.0f);
}
