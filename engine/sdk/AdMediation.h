#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"

namespace engine {

class AdPresenter;

/// Where the user is, for consent purposes: 1 is the region where the consent dialog applies.
enum class ConsentGeography { Unknown = 0, Gdpr = 1, Others = 2 };

/// What the mediation SDK reports once it is initialised.
struct AdSdkConfiguration {
    bool isSuccessfullyInitialized = false;
    std::string countryCode;
    ConsentGeography consentGeography = ConsentGeography::Unknown;
};

/// One advert (loaded, displayed or paid for): the impression data.
struct AdInfo {
    std::string adUnitIdentifier;
    std::string adFormat = "REWARDED";
    std::string networkName;
    std::string networkPlacement;
    std::string placement;
    std::string creativeIdentifier;
    /// US dollars of this impression; set once it is displayed.
    double revenue = 0.0;
    std::string revenuePrecision = "exact";
};

struct AdError {
    int code = 0;
    std::string message;
};

struct AdReward {
    std::string label;
    int amount = 0;
};

/// Scripts the mediation stand-in: what each load, show and dialog does, and when. Times are real
/// (unscaled) seconds; every result comes on a later frame than the call that asked for it.
struct AdMediationSettings {
    float initLatency = 0.2f;
    std::string countryCode = "US";
    ConsentGeography consentGeography = ConsentGeography::Others;

    /// Loads succeed (an advert is ready) or fail with `loadError`.
    bool fill = true;
    /// The first this many loads of the run fail with `loadError` whatever `fill` says (a network
    /// that recovers).
    int loadFailures = 0;
    float loadLatency = 1.0f;
    AdError loadError{204, "No Fill"};

    /// A show of a ready advert fails to display with `displayError`.
    bool displayFails = false;
    AdError displayError{-23, "Failed to display ad"};
    /// From show to displayed.
    float displayLatency = 0.1f;
    /// From displayed to the end of the advert (its countdown).
    float adDuration = 5.0f;
    /// The advert ends by itself after `adDuration` (headless); otherwise `FinishAd` ends it.
    bool autoClose = true;
    /// An advert that ends by itself grants its reward.
    bool rewardEarned = true;
    /// The user taps the advert while it shows.
    bool clicked = false;

    /// Revenue of the next impressions, in turn; then `revenue` for every later one.
    std::vector<double> revenues;
    double revenue = 0.001;
    std::string networkName = "StandInNetwork";
    std::string networkPlacement = "standin_placement";
    std::string creativeIdentifier = "standin_creative";
    AdReward reward{"reward", 1};

    /// The consent dialog completes with `consentError` instead of no error.
    bool consentFails = false;
    AdError consentError{-1, "Consent flow failed"};
};

/// The mediation SDK's rewarded-advert callbacks, in the form of events.
struct RewardedAdEvents {
    Event<const std::string&, const AdInfo&> onAdLoaded;
    Event<const std::string&, const AdError&> onAdLoadFailed;
    Event<const std::string&, const AdInfo&> onAdDisplayed;
    Event<const std::string&, const AdError&, const AdInfo&> onAdDisplayFailed;
    Event<const std::string&, const AdInfo&> onAdClicked;
    Event<const std::string&, const AdInfo&> onAdRevenuePaid;
    Event<const std::string&, const AdInfo&> onAdHidden;
    Event<const std::string&, const AdReward&, const AdInfo&> onAdReceivedReward;
};

/// Stand-in for the ad-mediation SDK: initialisation with its configuration callback, rewarded
/// adverts (load, ready, show and the full callback set with impression revenue), the consent dialog
/// and the mediation debugger. Results arrive on later frames through the main-thread queue, never
/// inside the call; every call is recorded in `SdkLog` under "AdMediation".
class AdMediationSdk : public EngineModule {
public:
    explicit AdMediationSdk(Engine& engine);

    static AdMediationSdk& Get() { return Engine::Current().Module<AdMediationSdk>(); }

    AdMediationSettings settings;

    Event<const AdSdkConfiguration&> onSdkInitialized;
    RewardedAdEvents rewarded;

    void SetUserId(const std::string& userId);
    void SetVerboseLogging(bool enabled);
    void SetExtraParameter(const std::string& key, const std::string& value);
    /// Starts the initialisation; `onSdkInitialized` fires after `initLatency`. Once only.
    void InitializeSdk();
    bool IsInitialized() const { return _initialized; }
    /// The configuration; before initialisation: not initialised, no country, unknown geography.
    const AdSdkConfiguration& GetSdkConfiguration() const { return _configuration; }

    /// Loads a rewarded advert of the unit: `onAdLoaded` or `onAdLoadFailed` after `loadLatency`. A unit
    /// that is loading, ready or showing ignores the call. Before initialisation the load fails.
    void LoadRewardedAd(const std::string& adUnitId);
    bool IsRewardedAdReady(const std::string& adUnitId) const;
    /// Shows the unit's ready advert: displayed, revenue paid, (clicked,) reward received and hidden
    /// follow on later frames; or display failed. Without a ready advert: display failed.
    void ShowRewardedAd(const std::string& adUnitId, const std::string& placement = {},
                        const std::string& customData = {});
    void SetRewardedAdLocalExtraParameter(const std::string& adUnitId, const std::string& key,
                                          const std::string& value);
    /// A local extra parameter given to the unit, or nullptr.
    const std::string* GetRewardedAdLocalExtraParameter(const std::string& adUnitId,
                                                        const std::string& key) const;

    /// Shows the consent dialog for an existing user; `done` runs on a later frame with the scripted
    /// error or none.
    void ShowCmpForExistingUser(std::function<void(const std::optional<AdError>&)> done);
    void ShowMediationDebugger();
    int consentDialogsShown() const { return _consentDialogs; }
    int debuggersShown() const { return _debuggers; }

    const std::string& userId() const { return _userId; }
    bool verboseLogging() const { return _verbose; }
    const std::map<std::string, std::string>& extraParameters() const { return _extraParameters; }

    // The advert on screen (the desktop window draws it as a full-screen panel with a countdown).
    bool showing() const { return _showingUnit != nullptr; }
    /// Seconds left of the advert on screen; 0 when none.
    float secondsLeft() const;
    /// Ends the advert on screen as its close button would: the reward (when `rewarded`) and hidden
    /// follow on later frames.
    void FinishAd(bool rewarded);
    /// Taps the advert on screen: `onAdClicked` on a later frame.
    void ClickAd();
    /// Puts adverts on screen through `presenter` (not owned; nullptr: none, adverts end by
    /// themselves as `autoClose` says).
    void SetPresenter(AdPresenter* presenter) { _presenter = presenter; }
    AdPresenter* presenter() const { return _presenter; }

private:
    enum class UnitState { Idle, Loading, Ready, Showing };
    struct Unit {
        UnitState state = UnitState::Idle;
        AdInfo ad;
        std::map<std::string, std::string> localExtras;
        uint64_t showSerial = 0;
        double displayedAt = -1.0;
        bool finishing = false;
    };
    Unit& UnitOf(const std::string& adUnitId);
    void Displayed(const std::string& adUnitId, uint64_t serial);
    void Finish(const std::string& adUnitId, uint64_t serial, bool rewarded);
    double NextRevenue();

    Engine& _engine;
    bool _initializing = false;
    bool _initialized = false;
    AdSdkConfiguration _configuration;
    std::string _userId;
    bool _verbose = false;
    std::map<std::string, std::string> _extraParameters;
    std::map<std::string, Unit> _units;
    Unit* _showingUnit = nullptr;
    uint64_t _nextShowSerial = 1;
    size_t _revenueIndex = 0;
    int _loadsFailed = 0;
    int _consentDialogs = 0;
    int _debuggers = 0;
    AdPresenter* _presenter = nullptr;
};

}  // namespace engine
