/*
 * Keeps a rewarded advert loaded, shows it on request and tells the caller whether the reward was
 * earned. Awake starts the SDKs when a rewarded unit is configured; the initialised event then
 * subscribes the callbacks and requests the first load. A shown advert freezes the game's time
 * scale until it is hidden, after which the next one is loaded and the caller answered. Paid
 * revenue goes both to the session record and to an analytics event, with tiny amounts summed in
 * the saved data until they are large enough to report.
 */
#include "services/ads/AdsManager.h"

#include <utility>

#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "engine/sdk/HeaderBidding.h"
#include "engine/ui/Graphic.h"
#include "services/KVConfig.h"
#include "services/KVManager.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/bridges/MmpManager.h"
#include "services/data/KVDataManager.h"
#include "services/sound/SoundManager.h"

namespace {
// The load is registered by name because the retry passes that same string to Invoke; the two must
// be renamed together.
const engine::TypeRegistration<AdsManager, BaseManager> kType{"AdsManager",
                                                              {{"LoadRewardedAd", &AdsManager::LoadRewardedAd}}};

// The mediation network that consumes the header-bidding bids, and the name revenue is reported under.
constexpr const char* kMediationNetwork = "APPLOVIN";
constexpr const char* kAdPlatform = "AppLovin";
constexpr int kBidWidth = 320;
constexpr int kBidHeight = 480;

engine::AdMediationSdk& Mediation() {
    return engine::AdMediationSdk::Get();
}

// Lets the session record tell an absent placement from a real one.
std::optional<std::string> TextOrNull(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return text;
}

// Switches off the whole game object, not just the image; an overlay left unset is skipped.
void Hide(const engine::Ref<engine::Image>& image) {
    if (image) image->gameObject()->SetActive(false);
}
}  // namespace

void AdsManager::Fields(engine::FieldVisitor& f) {
    BaseManager::Fields(f);
    f("iInterstitial", iInterstitial);
    f("iBanner", iBanner);
}

void AdsManager::Awake() {
    // Stored before the early return below, so without a rewarded unit the game still finds a
    // manager, whose ShowRewarded answers false, instead of an empty slot.
    KVMANAGER->SetSlot(this);
    Hide(iBanner);
    Hide(iInterstitial);
    // Only the rewarded format exists on this platform's configuration.
    if (KVMANAGER->kvConfig->AndroidRewarded.empty()) {
        KVConfig::LogWarning("[Ads] not init");
        return;
    }
    InitializeSdks();
}

void AdsManager::InitializeSdks() {
    const KVConfig& config = *KVMANAGER->kvConfig;
    // Header bidding is optional. It is set up ahead of the mediation SDK, whose initialised event
    // starts the load that may ask for a bid.
    if (!config.AmazonAndroidAppID.empty()) {
        engine::HeaderBiddingSdk& bidding = engine::HeaderBiddingSdk::Get();
        bidding.Initialize(config.AmazonAndroidAppID);
        bidding.SetMediationNetwork(kMediationNetwork);
        bidding.SetUseGeoLocation(true);
    }
    engine::AdMediationSdk& mediation = Mediation();
    // Subscribed before InitializeSdk, so the event cannot be missed however early it comes.
    mediation.onSdkInitialized.Add(
        this, [this](const engine::AdSdkConfiguration& configuration) { OnSdkInitialized(configuration); });
    // Tests one bit: activeLogs 6 contains 4 and gives verbose logging, while 3 does not. The
    // "disable_all_logs" parameter is the opposite of the flag, so verbose sends "false".
    const bool verbose = config.HasLog(KVConfig::KVLogCategories::MediationVerbose);
    mediation.SetUserId(config.deviceKey());
    mediation.SetVerboseLogging(verbose);
    mediation.SetExtraParameter("disable_all_logs", verbose ? "false" : "true");
    mediation.InitializeSdk();
}

void AdsManager::OnSdkInitialized(const engine::AdSdkConfiguration& configuration) {
    _sdkConfiguration = configuration;
    KVMANAGER->mmpManager()->Init();
    // The sums kept from earlier runs are restored before the revenue callbacks are subscribed.
    // Otherwise the first payment would save a map without them and lose those amounts.
    _tooSmallRevenuesDF = KVMANAGER->dataManager()->GetDuskfenRevenue();
    if (KVMANAGER->kvConfig->AndroidRewarded.empty()) return;
    // Until this is set, IsRewardedAdReady answers false without asking the SDK.
    _isEnableRewarded = true;
    // The callbacks come before the load, because a failed load is only retried through
    // onAdLoadFailed.
    SubscribeRewardedCallbacks();
    LoadRewardedAd();
}

void AdsManager::SubscribeRewardedCallbacks() {
    engine::RewardedAdEvents& rewarded = Mediation().rewarded;
    rewarded.onAdReceivedReward.Add(this, [this](const std::string& unit, const engine::AdReward& reward,
                                                 const engine::AdInfo& info) {
        OnRewardedAdReceivedReward(unit, reward, info);
    });
    rewarded.onAdHidden.Add(
        this, [this](const std::string& unit, const engine::AdInfo& info) { OnRewardedAdHidden(unit, info); });
    rewarded.onAdLoadFailed.Add(this, [this](const std::string& unit, const engine::AdError& error) {
        OnRewardedAdLoadFailed(unit, error);
    });
    rewarded.onAdDisplayFailed.Add(
        this, [this](const std::string& unit, const engine::AdError& error, const engine::AdInfo& info) {
            OnRewardedAdDisplayFailed(unit, error, info);
        });
    rewarded.onAdDisplayed.Add(this, [this](const std::string& unit, const engine::AdInfo& info) {
        OnRewardedAdDisplayed(unit, info);
    });
    rewarded.onAdClicked.Add(
        this, [this](const std::string& unit, const engine::AdInfo& info) { OnRewardedAdClicked(unit, info); });
    // One payment reaches two handlers: this one fills the session record, the next one handles
    // the analytics event and its roll-up.
    rewarded.onAdRevenuePaid.Add(this, [this](const std::string& unit, const engine::AdInfo& info) {
        OnRewardedAdRevenuePaidSession(unit, info);
    });
    rewarded.onAdRevenuePaid.Add(
        this, [this](const std::string& unit, const engine::AdInfo& info) { OnAdRevenuePaidEvent(unit, info); });
}

void AdsManager::LoadRewardedAd() {
    const std::string& slotId = KVMANAGER->kvConfig->AmazonAndroidRewarded;
    if (!slotId.empty() && isRewardedFirstLoad) {
        // Cleared before the bid is requested, so a retry or any later load goes straight to the
        // mediation SDK.
        isRewardedFirstLoad = false;
        RequestBidThenLoad(slotId);
        return;
    }
    LoadRewardedFromMediation();
}

void AdsManager::RequestBidThenLoad(const std::string& slotId) {
    // The member keeps the request alive after this method returns, while its answer is still
    // pending.
    rewardedAdRequest = engine::HeaderBiddingSdk::Get().CreateVideoAdRequest(kBidWidth, kBidHeight, slotId);
    rewardedAdRequest->onSuccess.Add(this, [this](const engine::BidResponse& response) {
        Mediation().SetRewardedAdLocalExtraParameter(KVMANAGER->kvConfig->AndroidRewarded, "amazon_ad_response",
                                                     response.text);
        LoadRewardedFromMediation();
    });
    // A failed bid does not stop the advert: the error text is handed to the mediation SDK under
    // its own key and the load goes ahead as it does after a success.
    rewardedAdRequest->onFailure.Add(this, [this](const engine::AdError& error) {
        Mediation().SetRewardedAdLocalExtraParameter(KVMANAGER->kvConfig->AndroidRewarded, "amazon_ad_error",
                                                     error.message);
        LoadRewardedFromMediation();
    });
    rewardedAdRequest->LoadAd();
}

void AdsManager::LoadRewardedFromMediation() {
    Mediation().LoadRewardedAd(KVMANAGER->kvConfig->AndroidRewarded);
}

bool AdsManager::IsRewardedAdReady() const {
    return _isEnableRewarded && Mediation().IsRewardedAdReady(KVMANAGER->kvConfig->AndroidRewarded);
}

bool AdsManager::ShowRewarded(std::function<void(bool)> action) {
    // Returning true means the advert was handed to the SDK, not that it appeared; a display
    // failure reaches the caller later as `action(false)`.
    if (IsRewardedAdReady()) {
        aRewarded = std::move(action);
        PauseMusic();
        // Reset before the show, since a true left from the previous advert would reward a player
        // who closes this one early.
        _finishRewarded = false;
        Mediation().ShowRewardedAd(KVMANAGER->kvConfig->AndroidRewarded);
        return true;
    }
    // Answered here and not kept: the caller of an advert still on screen keeps its own answer, and this
    // one is never called a second time.
    if (action) action(false);
    return false;
}

bool AdsManager::ShowInterstitial(const std::function<void()>& action, float /*delay*/, bool /*force*/) {
    if (action) action();
    return false;
}

void AdsManager::OnRewardedAdReceivedReward(const std::string&, const engine::AdReward&, const engine::AdInfo&) {
    // Only noted here; the caller is answered in OnRewardedAdHidden, so the reward has to be
    // reported before the advert is hidden.
    _finishRewarded = true;
}

void AdsManager::OnRewardedAdHidden(const std::string&, const engine::AdInfo&) {
    // An advert closed before it displayed never stopped the game: the time scale stays as it is.
    if (std::exchange(_rewardedVisible, false)) engine::Time::SetTimeScale(_onDisplayTimeScale);
    // Requested before the caller's callback runs, so the next load is already under way whatever
    // that callback does.
    LoadRewardedAd();
    UnPauseMusic();
    // Taken before the call, so a callback that asks for the next advert keeps its own.
    if (auto callback = std::exchange(aRewarded, nullptr)) callback(_finishRewarded);
}

void AdsManager::OnRewardedAdLoadFailed(const std::string&, const engine::AdError&) {
    // The delay is fixed and the attempts unlimited: each failure schedules another load. It runs
    // on scaled time, so a game paused at scale 0 postpones the retry.
    Invoke("LoadRewardedAd", LOAD_RETRY_DELAY);
}

void AdsManager::OnRewardedAdDisplayFailed(const std::string&, const engine::AdError&, const engine::AdInfo&) {
    // The time scale was not changed (that happens on display); the music paused by the show resumes and
    // the screen learns that no reward comes.
    UnPauseMusic();
    // Emptying the member as it is taken means a later callback for the same advert finds nothing
    // to call, so the caller gets one answer.
    if (auto callback = std::exchange(aRewarded, nullptr)) callback(false);
    LoadRewardedAd();
}

void AdsManager::OnRewardedAdDisplayed(const std::string&, const engine::AdInfo&) {
    _rewardedVisible = true;
    // Saved before the scale is zeroed: a game running at 1 is set to 0 and returns to 1 on hide.
    // In the reverse order 0 would be saved and the game would stay frozen.
    _onDisplayTimeScale = engine::Time::timeScale();
    engine::Time::SetTimeScale(0.0f);
    KVMANAGER->analyticsManager()->RewardedShow();
    // Counts adverts displayed, whether or not the reward is earned later.
    KVMANAGER->dataManager()->IncrementRewardedsNb();
}

void AdsManager::OnRewardedAdClicked(const std::string&, const engine::AdInfo&) {
    KVMANAGER->analyticsManager()->RewardedClick();
}

// Records each payment, however small, for the session statistics; the reporting threshold applies
// only in OnAdRevenuePaidEvent.
void AdsManager::OnRewardedAdRevenuePaidSession(const std::string&, const engine::AdInfo& info) {
    AnalyticsManager::AdData data;
    data.revenue = static_cast<float>(info.revenue);
    data.country_code = Mediation().GetSdkConfiguration().countryCode;
    data.network_name = info.networkName;
    data.ad_unit_id = info.adUnitIdentifier;
    data.network_placement = info.networkPlacement;
    data.placement = TextOrNull(info.placement);
    data.creative_id = info.creativeIdentifier;
    KVMANAGER->analyticsManager()->GetSession().ads_rewarded.push_back(std::move(data));
}

// Reports a payment once the total for its format, network and country reaches 0.0001. Payments of
// 0.00004, 0.00004 and 0.00003 under one key store 0.00004, then 0.00008, and the third sends a
// single event with 0.00011. A first payment of 0.002 is sent at once, as is one of exactly
// 0.0001.
void AdsManager::OnAdRevenuePaidEvent(const std::string&, const engine::AdInfo& info) {
    const std::string key = info.adFormat + info.networkName + Mediation().GetSdkConfiguration().countryCode;
    double value = info.revenue;
    if (auto it = _tooSmallRevenuesDF.find(key); it != _tooSmallRevenuesDF.end()) {
        value += it->second;
        if (value < MIN_REPORTED_REVENUE) {
            it->second = value;
            // Saved after each change, so an unreported sum carries over to the next run.
            KVMANAGER->dataManager()->SetDuskfenRevenue(_tooSmallRevenuesDF);
            return;
        }
        // The sum is now part of `value`; leaving the entry would report the same money again with
        // the next payment.
        _tooSmallRevenuesDF.erase(it);
    } else if (value < MIN_REPORTED_REVENUE) {
        _tooSmallRevenuesDF[key] = value;
        KVMANAGER->dataManager()->SetDuskfenRevenue(_tooSmallRevenuesDF);
        return;
    }
    engine::AnalyticsSdk::Get().LogEvent("ad_impression", {{"ad_platform", kAdPlatform},
                                                           {"ad_source", info.networkName},
                                                           {"ad_unit_name", info.adUnitIdentifier},
                                                           {"ad_format", info.adFormat},
                                                           {"value", value},
                                                           {"currency", "USD"}});
    // Writes the map without the reported entry, so OnSdkInitialized does not bring that sum back
    // in the next run.
    KVMANAGER->dataManager()->SetDuskfenRevenue(_tooSmallRevenuesDF);
}

void AdsManager::DisplayGDPR() {
    if (Mediation().GetSdkConfiguration().consentGeography != engine::ConsentGeography::Gdpr) {
        engine::Platform::OpenURL(DATA_PRIVACY_URL);
        return;
    }
    Mediation().ShowCmpForExistingUser([](const std::optional<engine::AdError>&) {});
}

void AdsManager::TimeScaleOff() {
    // Shares its field with the advert display callback. Off and On must alternate: a second Off
    // while the scale is 0 would save 0, and On would then restore 0.
    _onDisplayTimeScale = engine::Time::timeScale();
    engine::Time::SetTimeScale(0.0f);
}

void AdsManager::TimeScaleOn() {
    engine::Time::SetTimeScale(_onDisplayTimeScale);
}

void AdsManager::PauseMusic() {
    // Adverts work without a sound manager. Each pause made by ShowRewarded is matched by a resume
    // when the advert is hidden or fails to display.
    if (SoundManager* sound = KVMANAGER->soundManager()) sound->PauseMusic();
}

void AdsManager::UnPauseMusic() {
    if (SoundManager* sound = KVMANAGER->soundManager()) sound->UnPauseMusic();
}
