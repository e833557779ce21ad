/*
 * Simulates a rewarded-advert SDK as a state machine per ad unit, with outcomes and delays taken
 * from `settings`. A unit moves from Idle through Loading and Ready to Showing, and returns to
 * Idle when the advert is hidden or when a load or display fails. Loads can succeed only after
 * initialisation has completed, and a show needs a Ready unit with no advert on screen. An
 * accepted show takes a fresh serial, which the display, revenue and finish steps carry so that
 * they do nothing once a newer show of that unit has begun. `_showingUnit` ties the show, finish,
 * click and countdown code together.
 */
#include "engine/sdk/AdMediation.h"

#include <algorithm>

#include "engine/platform/CallbackQueue.h"
#include "engine/sdk/AdPresenter.h"
#include "engine/sdk/SdkLog.h"

namespace engine {

namespace {
constexpr const char* kSdk = "AdMediation";
// Every step of a shown advert takes at least one frame; this delay means "the next frame".
constexpr float kNextFrame = 0.0f;
}  // namespace

AdMediationSdk::AdMediationSdk(Engine& engine) : _engine(engine) {}

// Creates an Idle unit on first mention of an id. The identifier is filled in here, so even a show
// of a unit that was never loaded reports the right id. `std::map` leaves its elements in place
// when others are inserted, which keeps `_showingUnit` valid while new units appear.
AdMediationSdk::Unit& AdMediationSdk::UnitOf(const std::string& adUnitId) {
    Unit& unit = _units[adUnitId];
    unit.ad.adUnitIdentifier = adUnitId;
    return unit;
}

void AdMediationSdk::SetUserId(const std::string& userId) {
    SdkLog::Get().Record(kSdk, "SetUserId", userId);
    _userId = userId;
}

void AdMediationSdk::SetVerboseLogging(bool enabled) {
    SdkLog::Get().Record(kSdk, "SetVerboseLogging", enabled ? "true" : "false");
    _verbose = enabled;
}

void AdMediationSdk::SetExtraParameter(const std::string& key, const std::string& value) {
    SdkLog::Get().Record(kSdk, "SetExtraParameter", key + "=" + value);
    _extraParameters[key] = value;
}

void AdMediationSdk::InitializeSdk() {
    SdkLog::Get().Record(kSdk, "InitializeSdk");
    // `_initializing` is never reset, so repeated calls are recorded but cannot queue a second
    // callback.
    if (_initializing || _initialized) return;
    _initializing = true;
    CallbackQueue::Current().After(settings.initLatency, [this] {
        _initialized = true;
        // Stored before the event is raised, so a listener that calls `GetSdkConfiguration`
        // already sees the new values.
        _configuration = AdSdkConfiguration{true, settings.countryCode, settings.consentGeography};
        onSdkInitialized(_configuration);
    });
}

void AdMediationSdk::LoadRewardedAd(const std::string& adUnitId) {
    SdkLog::Get().Record(kSdk, "LoadRewardedAd", adUnitId);
    if (!_initialized) {
        CallbackQueue::Current().After(kNextFrame, [this, adUnitId] {
            rewarded.onAdLoadFailed(adUnitId, AdError{-1, "SDK not initialized"});
        });
        return;
    }
    Unit& unit = UnitOf(adUnitId);
    if (unit.state != UnitState::Idle) return;
    unit.state = UnitState::Loading;
    // The outcome is fixed at the call, before the counter moves. With `loadFailures` = 2, the
    // first two loads see 0 and 1 and fail; the third sees 2 and follows `settings.fill`.
    bool fill = settings.fill && _loadsFailed >= settings.loadFailures;
    if (_loadsFailed < settings.loadFailures) ++_loadsFailed;
    AdError error = settings.loadError;
    CallbackQueue::Current().After(settings.loadLatency, [this, adUnitId, fill, error] {
        Unit& u = UnitOf(adUnitId);
        if (u.state != UnitState::Loading) return;
        if (!fill) {
            u.state = UnitState::Idle;
            rewarded.onAdLoadFailed(adUnitId, error);
            return;
        }
        u.state = UnitState::Ready;
        u.ad.networkName = settings.networkName;
        u.ad.networkPlacement = settings.networkPlacement;
        u.ad.creativeIdentifier = settings.creativeIdentifier;
        // Placement and revenue belong to a single show, so values left from the unit's previous
        // advert are cleared.
        u.ad.placement.clear();
        u.ad.revenue = 0.0;
        // Listeners get a copy: one that shows the advert straight from `onAdLoaded` changes
        // `u.ad.placement` while the event is still running.
        AdInfo info = u.ad;
        rewarded.onAdLoaded(adUnitId, info);
    });
}

bool AdMediationSdk::IsRewardedAdReady(const std::string& adUnitId) const {
    auto it = _units.find(adUnitId);
    return it != _units.end() && it->second.state == UnitState::Ready;
}

void AdMediationSdk::ShowRewardedAd(const std::string& adUnitId, const std::string& placement,
                                    const std::string& customData) {
    SdkLog::Get().Record(kSdk, "ShowRewardedAd",
                         adUnitId + " placement=" + placement + " customData=" + customData);
    Unit& unit = UnitOf(adUnitId);
    // A Ready unit refused because another advert is on screen stays Ready and can be shown later.
    if (unit.state != UnitState::Ready || _showingUnit) {
        AdInfo info = unit.ad;
        CallbackQueue::Current().After(kNextFrame, [this, adUnitId, info] {
            rewarded.onAdDisplayFailed(adUnitId, AdError{-24, "Ad not ready"}, info);
        });
        return;
    }
    unit.ad.placement = placement;
    uint64_t serial = _nextShowSerial++;
    unit.showSerial = serial;
    if (settings.displayFails) {
        unit.state = UnitState::Idle;  // the advert is used up
        AdInfo info = unit.ad;
        AdError error = settings.displayError;
        CallbackQueue::Current().After(settings.displayLatency, [this, adUnitId, info, error] {
            rewarded.onAdDisplayFailed(adUnitId, error, info);
        });
        return;
    }
    unit.state = UnitState::Showing;
    // A negative time means "not displayed yet"; `secondsLeft` then reports the full duration.
    unit.displayedAt = -1.0;
    unit.finishing = false;
    _showingUnit = &unit;
    CallbackQueue::Current().After(settings.displayLatency,
                                   [this, adUnitId, serial] { Displayed(adUnitId, serial); });
}

// Each displayed advert consumes one entry. With `revenues` {0.01, 0.02}, the third and later
// impressions earn `settings.revenue`.
double AdMediationSdk::NextRevenue() {
    if (_revenueIndex < settings.revenues.size()) return settings.revenues[_revenueIndex++];
    return settings.revenue;
}

void AdMediationSdk::Displayed(const std::string& adUnitId, uint64_t serial) {
    Unit& unit = UnitOf(adUnitId);
    if (unit.showSerial != serial || unit.state != UnitState::Showing) return;
    unit.displayedAt = _engine.time().unscaledTime;
    unit.ad.revenue = NextRevenue();
    AdInfo info = unit.ad;
    rewarded.onAdDisplayed(adUnitId, info);
    bool clicked = settings.clicked;
    CallbackQueue::Current().After(kNextFrame, [this, adUnitId, serial, info, clicked] {
        // Only the serial is checked, not the state, so an impression is still paid when the
        // advert has already ended.
        if (UnitOf(adUnitId).showSerial != serial) return;
        rewarded.onAdRevenuePaid(adUnitId, info);
        if (clicked) ClickAd();
    });
    // A presenter takes precedence over `autoClose`: no timed finish is queued, and the advert
    // stays up until `FinishAd` is called.
    if (_presenter) {
        _presenter->AdShown(info, settings.adDuration);
    } else if (settings.autoClose) {
        bool earned = settings.rewardEarned;
        CallbackQueue::Current().After(
            settings.adDuration, [this, adUnitId, serial, earned] { Finish(adUnitId, serial, earned); });
    }
}

// Both the timer and `FinishAd` can lead here for the same show. `finishing` lets only the first
// through, so the reward cannot be granted twice while the hide step is waiting.
void AdMediationSdk::Finish(const std::string& adUnitId, uint64_t serial, bool rewardedEarned) {
    Unit& unit = UnitOf(adUnitId);
    if (unit.showSerial != serial || unit.state != UnitState::Showing || unit.finishing) return;
    unit.finishing = true;
    AdInfo info = unit.ad;
    auto hide = [this, adUnitId, serial, info] {
        Unit& u = UnitOf(adUnitId);
        if (u.showSerial != serial || u.state != UnitState::Showing) return;
        // The unit and the screen are released before the events, so an `onAdHidden` listener can
        // load the next advert at once.
        u.state = UnitState::Idle;
        if (_showingUnit == &u) _showingUnit = nullptr;
        if (_presenter) _presenter->AdHidden(info);
        rewarded.onAdHidden(adUnitId, info);
    };
    if (rewardedEarned) {
        AdReward reward = settings.reward;
        rewarded.onAdReceivedReward(adUnitId, reward, info);
        // Hiding waits one more frame so that the reward is reported before `onAdHidden`. Until
        // then the unit still counts as showing and other shows are refused.
        CallbackQueue::Current().After(kNextFrame, hide);
    } else {
        hide();
    }
}

float AdMediationSdk::secondsLeft() const {
    if (!_showingUnit || _showingUnit->displayedAt < 0.0) return _showingUnit ? settings.adDuration : 0.0f;
    // Displayed at 10.0 with a duration of 5, this gives 3.0 at time 12 and is held at 0 from time
    // 15 onwards.
    double left = _showingUnit->displayedAt + settings.adDuration - _engine.time().unscaledTime;
    return static_cast<float>(std::max(0.0, left));
}

void AdMediationSdk::FinishAd(bool rewardedEarned) {
    SdkLog::Get().Record(kSdk, "FinishAd", rewardedEarned ? "rewarded" : "skipped");
    if (!_showingUnit) return;
    std::string adUnitId = _showingUnit->ad.adUnitIdentifier;
    // The serial is taken now, so a finish that runs late cannot end a newer show of the same
    // unit.
    uint64_t serial = _showingUnit->showSerial;
    CallbackQueue::Current().After(
        kNextFrame, [this, adUnitId, serial, rewardedEarned] { Finish(adUnitId, serial, rewardedEarned); });
}

void AdMediationSdk::ClickAd() {
    if (!_showingUnit) return;
    std::string adUnitId = _showingUnit->ad.adUnitIdentifier;
    AdInfo info = _showingUnit->ad;
    CallbackQueue::Current().After(kNextFrame,
                                   [this, adUnitId, info] { rewarded.onAdClicked(adUnitId, info); });
}

void AdMediationSdk::SetRewardedAdLocalExtraParameter(const std::string& adUnitId, const std::string& key,
                                                      const std::string& value) {
    SdkLog::Get().Record(kSdk, "SetRewardedAdLocalExtraParameter", adUnitId + " " + key + "=" + value);
    UnitOf(adUnitId).localExtras[key] = value;
}

// Looks up with `find`, so asking about an unknown unit creates nothing. The pointer refers to the
// stored string, and setting the same key again changes the text it points to.
const std::string* AdMediationSdk::GetRewardedAdLocalExtraParameter(const std::string& adUnitId,
                                                                    const std::string& key) const {
    auto unit = _units.find(adUnitId);
    if (unit == _units.end()) return nullptr;
    auto it = unit->second.localExtras.find(key);
    return it == unit->second.localExtras.end() ? nullptr : &it->second;
}

void AdMediationSdk::ShowCmpForExistingUser(std::function<void(const std::optional<AdError>&)> done) {
    SdkLog::Get().Record(kSdk, "ShowCmpForExistingUser");
    ++_consentDialogs;
    std::optional<AdError> error;
    // The result is decided at the call; changing `consentFails` afterwards does not affect a
    // dialog already requested.
    if (settings.consentFails) error = settings.consentError;
    CallbackQueue::Current().After(kNextFrame, [done = std::move(done), error] {
        if (done) done(error);
    });
}

void AdMediationSdk::ShowMediationDebugger() {
    SdkLog::Get().Record(kSdk, "ShowMediationDebugger");
    ++_debuggers;
}

}  // namespace engine
