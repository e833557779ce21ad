#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "engine/sdk/AdMediation.h"
#include "services/BaseManager.h"

namespace engine {
class Image;
class VideoAdRequest;
}  // namespace engine

/// Rewarded adverts on the ad-mediation SDK (with a header-bidding bid at the first load), advert
/// revenue reporting with its roll-up of tiny revenues, the privacy display and the interstitial
/// opportunity, which never shows an advert.
class AdsManager : public BaseManager {
public:
    /// Tiny revenues are summed per format, network and country until they reach this.
    static constexpr double MIN_REPORTED_REVENUE = 0.0001;
    /// Seconds of scaled time before a failed load is tried again.
    static constexpr float LOAD_RETRY_DELAY = 2.0f;
    /// The maker's privacy-policy page, opened where the consent dialog does not apply.
    static inline std::string DATA_PRIVACY_URL = "https://www.example.com/privacy-policy";

    /// Reported with the session statistics; nothing here changes them.
    bool isConsentFlowShown = false;
    int consentFlowStatus = 0;
    /// Overlays of the other advert formats: hidden at wake-up, never shown.
    engine::Ref<engine::Image> iInterstitial;
    engine::Ref<engine::Image> iBanner;
    /// The caller of the last `ShowRewarded`.
    std::function<void(bool)> aRewarded;
    /// The next rewarded load is the first of the run (only the first asks for a bid).
    bool isRewardedFirstLoad = true;
    /// The bid request of the first load.
    std::shared_ptr<engine::VideoAdRequest> rewardedAdRequest;

    int ExecutionOrder() const override { return -10; }
    void Fields(engine::FieldVisitor& f) override;
    void Awake() override;

    /// Shows the ready rewarded advert; `action` gets, once it closes, whether the reward was earned.
    /// With none ready, `action(false)` runs inside the call and the call returns false.
    bool ShowRewarded(std::function<void(bool)> action);
    /// Rewarded adverts are set up and the SDK has one ready.
    bool IsRewardedAdReady() const;
    /// The same as `IsRewardedAdReady`, under its older name.
    bool IsRewardBasedVideo() const { return IsRewardedAdReady(); }
    bool IsInterstitialOrRewardedVisible() const { return rewardedVisible() || interstitialVisible(); }
    /// An interstitial opportunity: shows nothing, runs `action` (when set) at once, returns false.
    bool ShowInterstitial(const std::function<void()>& action, float delay = -1.0f, bool force = false);
    /// The consent dialog inside the consent region, the privacy page elsewhere (and before the SDK
    /// is initialised).
    void DisplayGDPR();
    std::string GetAppTrackingStatus() const { return ""; }
    void TimeScaleOff();
    void TimeScaleOn();

    /// A rewarded advert is on screen.
    bool rewardedVisible() const { return _rewardedVisible; }
    bool interstitialVisible() const { return _interstitialVisible; }

    /// Asks the SDK for the next rewarded advert (a bid first, at the run's first load).
    void LoadRewardedAd();

private:
    void InitializeSdks();
    void OnSdkInitialized(const engine::AdSdkConfiguration& configuration);
    void SubscribeRewardedCallbacks();
    void RequestBidThenLoad(const std::string& slotId);
    void LoadRewardedFromMediation();

    void OnRewardedAdReceivedReward(const std::string& adUnitId, const engine::AdReward& reward,
                                    const engine::AdInfo& info);
    void OnRewardedAdHidden(const std::string& adUnitId, const engine::AdInfo& info);
    void OnRewardedAdLoadFailed(const std::string& adUnitId, const engine::AdError& error);
    void OnRewardedAdDisplayFailed(const std::string& adUnitId, const engine::AdError& error,
                                   const engine::AdInfo& info);
    void OnRewardedAdDisplayed(const std::string& adUnitId, const engine::AdInfo& info);
    void OnRewardedAdClicked(const std::string& adUnitId, const engine::AdInfo& info);
    void OnRewardedAdRevenuePaidSession(const std::string& adUnitId, const engine::AdInfo& info);
    void OnAdRevenuePaidEvent(const std::string& adUnitId, const engine::AdInfo& info);

    void PauseMusic();
    void UnPauseMusic();

    bool _rewardedVisible = false;
    bool _interstitialVisible = false;
    bool _finishRewarded = false;
    bool _isEnableRewarded = false;
    std::optional<engine::AdSdkConfiguration> _sdkConfiguration;
    float _onDisplayTimeScale = 0.0f;
    std::map<std::string, double> _tooSmallRevenuesDF;
};
