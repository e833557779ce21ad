/*
 * Brings the services hub to life and gives the managers and the game one shared place to meet.
 * Awake claims the static references, installs the log-switch source and quiets the configuration
 * outside test builds. The managers that wake later store themselves through SetSlot, and Start
 * then uses the data slot to count the launch. Game starts and finishes are paired by one flag and
 * passed on to analytics and the saved counters.
 */
#include "services/KVManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/StaticReset.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Platform.h"
#include "game/core/KVBehaviour.h"
#include "game/foundation/AResourcesManager.h"
#include "services/KVConfig.h"
#include "services/abtesting/ABTestingManager.h"
#include "services/ads/AdsManager.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/analytics/RequestManager.h"
#include "services/bridges/FBManager.h"
#include "services/bridges/MmpManager.h"
#include "services/consent/GdprManager.h"
#include "services/consent/NoInternetManager.h"
#include "services/consent/PushNotificationManager.h"
#include "services/data/KVDataManager.h"
#include "services/haptics/VibrationManager.h"
#include "services/i18n/I18nManager.h"
#include "services/settings/SettingManager.h"
#include "services/sound/SoundManager.h"

engine::Ref<KVManager> KVManager::instance;

namespace {
// Awake takes a filled `instance` for a live hub and destroys the newcomer, so the reference must
// be empty before a fresh hub wakes.
engine::StaticReset g_reset([] { KVManager::instance.Reset(); });
const engine::TypeRegistration<KVManager, BaseManager> kType{"KVManager"};
// Every scripted component copies the live hub on waking through this pointer.
const bool kHubWired = (KVBehaviour::hubInstance = &KVManager::instance, true);
}  // namespace

void KVManager::Fields(engine::FieldVisitor& f) {
    BaseManager::Fields(f);
    f("kvConfig", kvConfig);
}

void KVManager::Awake() {
    if (instance) {
        // Immediate, so that the duplicate's managers never wake and overwrite the first hub's slots.
        engine::Object::DestroyImmediate(gameObject());
        return;
    }
    // Both references are set at execution order -20, ahead of managers at -15 and -10 that read
    // KVMANAGER without a test as they wake.
    instance = this;
    KVMANAGER = this;
    ReadLogSwitchesFromConfig();
    engine::SceneManager::DontDestroyOnLoad(gameObject());
    // The log source reads the configuration at each call, so clearing the switches after
    // installing it still takes effect. AdsManager wakes later and therefore sees MediationVerbose
    // off outside test builds.
    if (kvConfig && !IsTestBuild()) {
        kvConfig->activeLogs = KVConfig::KVLogCategories::None;
        kvConfig->ABDebugLog = false;
    }
    engine::Log::Info("[KV] KVManager : Initialize !");
}

void KVManager::ReadLogSwitchesFromConfig() {
    // The source set before the hub still answers while the hub has no configuration.
    AResourcesManager::activeLogsSource = [fallback = std::move(AResourcesManager::activeLogsSource)] {
        // Reads the static reference and captures no hub pointer, so the function stays callable
        // when the hub is gone.
        if (instance && instance->kvConfig) return static_cast<int>(instance->kvConfig->activeLogs);
        return fallback ? fallback() : 0;
    };
}

void KVManager::Start() {
    // A hub made without the template (a bare component) has no services data to count in.
    if (!dataManager()) return;
    // Raised before the check, so the current run is included: the first launch counts as 1, which
    // is what IsFirstTimeAppLaunched compares with.
    dataManager()->IncrementPlayerLaunchCount();
    CheckLaunchEvent();
}

void KVManager::CheckLaunchEvent() {
    // Only the launch counted as exactly 20 subscribes; 19 and 21 do nothing. The event waits for
    // OnMmpsInit, as AdsManager calls the MMP manager's Init only once the mediation SDK reports
    // ready.
    if (GetPlayerLaunchCount() != 20) return;
    mmpManager()->OnMmpsInit.Add(this, [this] { mmpManager()->SendEvent("20_game_launch"); });
}

bool KVManager::IsTestBuild() {
    if (engine::Platform::isEditor() ||
        engine::Platform::installMode() == engine::InstallMode::DeveloperBuild)
        return true;
    return engine::Platform::isDebugBuild();
}

void KVManager::OnGameStarted(int level) {
    // A start at level 3 followed by a start at level 4 keeps level 3, and the finish is then
    // recorded for level 3.
    if (_hasGameStarted) return;
    _hasGameStarted = true;
    analyticsManager()->OnGameStarted(level);
    dataManager()->IncrementPlayerGameCount();
    _currentLevel = level;
}

void KVManager::OnGameFinished(bool levelComplete, float score) {
    if (!_hasGameStarted) return;
    // Cleared at once, so a repeated finish is not counted twice. The level itself stays readable
    // until the next accepted start.
    _hasGameStarted = false;
    analyticsManager()->OnGameFinished(levelComplete, score);
    dataManager()->IncrementLevelPlayed(_currentLevel, levelComplete);
}

int KVManager::GetPlayerLaunchCount() const {
    return dataManager()->GetPlayerLaunchCount();
}

bool KVManager::IsFirstTimeAppLaunched() const {
    return GetPlayerLaunchCount() == 1;
}

bool KVManager::IsAnalyticsConsented() const {
    const KVDataManager* data = dataManager();
    // A hub without a data manager also answers true.
    return !data || data->GetGdprAnalytics();
}

// The pointer type picks the overload, so each manager simply passes `this`. A later call for the
// same type replaces the stored manager.
void KVManager::SetSlot(ABTestingManager* m) {
    _abTestingManager = m;
}
void KVManager::SetSlot(AdsManager* m) {
    _adsManager = m;
}
void KVManager::SetSlot(AnalyticsManager* m) {
    _analyticsManager = m;
}
void KVManager::SetSlot(FBManager* m) {
    _fbManager = m;
}
void KVManager::SetSlot(GdprManager* m) {
    _gdprManager = m;
}
void KVManager::SetSlot(I18nManager* m) {
    _i18nManager = m;
}
void KVManager::SetSlot(MmpManager* m) {
    _mmpManager = m;
}
void KVManager::SetSlot(NoInternetManager* m) {
    _noInternetManager = m;
}
void KVManager::SetSlot(PushNotificationManager* m) {
    _pushNotificationManager = m;
}
void KVManager::SetSlot(RequestManager* m) {
    _requestManager = m;
}
void KVManager::SetSlot(SettingManager* m) {
    _settingManager = m;
}
void KVManager::SetSlot(SoundManager* m) {
    _soundManager = m;
}
void KVManager::SetSlot(VibrationManager* m) {
    _vibrationManager = m;
}
void KVManager::SetSlot(KVDataManager* m) {
    _dataManager = m;
}
