#pragma once

#include <string_view>

#include "engine/core/Object.h"
#include "services/BaseManager.h"

class KVConfig;
class ABTestingManager;
class AdsManager;
class AnalyticsManager;
class FBManager;
class GdprManager;
class I18nManager;
class MmpManager;
class NoInternetManager;
class PushNotificationManager;
class RequestManager;
class SettingManager;
class SoundManager;
class VibrationManager;
class KVDataManager;

/// The services hub: the root of the services template, kept for the whole run. Each manager is a child
/// that stores itself in its slot when it wakes; the game reaches them through `KVBehaviour::KVMANAGER`.
class KVManager : public BaseManager {
public:
    /// The live hub, or empty before it woke.
    static engine::Ref<KVManager> instance;
    static constexpr std::string_view VERSION = "0.1.0";

    /// The configuration asset, set on the template.
    engine::Ref<KVConfig> kvConfig;

    int ExecutionOrder() const override { return -20; }
    void Fields(engine::FieldVisitor& f) override;
    void Awake() override;
    void Start() override;

    /// True in the editor and in a developer install; otherwise the build's debug flag.
    static bool IsTestBuild();

    /// The game became Playing at `level`. A second start without a finish is ignored.
    void OnGameStarted(int level);
    /// The game ended (Lose: false, Win: true). Ignored without a started game.
    void OnGameFinished(bool levelComplete, float score);
    int GetPlayerLaunchCount() const;
    bool IsFirstTimeAppLaunched() const;
    /// The player has not refused analytics on the consent screen (no answer yet counts as consent).
    bool IsAnalyticsConsented() const;

    bool HasGameStarted() const { return _hasGameStarted; }
    /// The level of the last accepted `OnGameStarted`.
    int currentLevel() const { return _currentLevel; }

    ABTestingManager* abTestingManager() const { return _abTestingManager.get(); }
    AdsManager* adsManager() const { return _adsManager.get(); }
    AnalyticsManager* analyticsManager() const { return _analyticsManager.get(); }
    FBManager* fbManager() const { return _fbManager.get(); }
    GdprManager* gdprManager() const { return _gdprManager.get(); }
    I18nManager* i18nManager() const { return _i18nManager.get(); }
    MmpManager* mmpManager() const { return _mmpManager.get(); }
    NoInternetManager* noInternetManager() const { return _noInternetManager.get(); }
    PushNotificationManager* pushNotificationManager() const { return _pushNotificationManager.get(); }
    RequestManager* requestManager() const { return _requestManager.get(); }
    SettingManager* settingManager() const { return _settingManager.get(); }
    SoundManager* soundManager() const { return _soundManager.get(); }
    VibrationManager* vibrationManager() const { return _vibrationManager.get(); }
    KVDataManager* dataManager() const { return _dataManager.get(); }

    /// Stores a manager in its slot; each manager calls it from its own wake-up.
    void SetSlot(ABTestingManager* m);
    void SetSlot(AdsManager* m);
    void SetSlot(AnalyticsManager* m);
    void SetSlot(FBManager* m);
    void SetSlot(GdprManager* m);
    void SetSlot(I18nManager* m);
    void SetSlot(MmpManager* m);
    void SetSlot(NoInternetManager* m);
    void SetSlot(PushNotificationManager* m);
    void SetSlot(RequestManager* m);
    void SetSlot(SettingManager* m);
    void SetSlot(SoundManager* m);
    void SetSlot(VibrationManager* m);
    void SetSlot(KVDataManager* m);

private:
    void CheckLaunchEvent();
    void ReadLogSwitchesFromConfig();

    bool _hasGameStarted = false;
    int _currentLevel = 0;

    engine::Ref<ABTestingManager> _abTestingManager;
    engine::Ref<AdsManager> _adsManager;
    engine::Ref<AnalyticsManager> _analyticsManager;
    engine::Ref<FBManager> _fbManager;
    engine::Ref<GdprManager> _gdprManager;
    engine::Ref<I18nManager> _i18nManager;
    engine::Ref<MmpManager> _mmpManager;
    engine::Ref<NoInternetManager> _noInternetManager;
    engine::Ref<PushNotificationManager> _pushNotificationManager;
    engine::Ref<RequestManager> _requestManager;
    engine::Ref<SettingManager> _settingManager;
    engine::Ref<SoundManager> _soundManager;
    engine::Ref<VibrationManager> _vibrationManager;
    engine::Ref<KVDataManager> _dataManager;
};
