/*
 * Collects one session's counters, game records and timings, and posts them with a device
 * description as one JSON document when the session ends. Game and event calls reach their record
 * through GetSession, which opens a session on demand, so calls made before Start are kept.
 * SessionEnd completes the derived fields, serialises the whole tree through the ToJson overloads,
 * hands the text to the request manager and drops the session. Update adds frame times to totals
 * held by the manager itself, so dropping a session does not clear them. Consent is checked when a
 * session opens and again when it ends.
 */
#include "services/analytics/AnalyticsManager.h"

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/JsonFields.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Platform.h"
#include "services/KVConfig.h"
#include "services/KVManager.h"
#include "services/ads/AdsManager.h"
#include "services/analytics/RequestManager.h"
#include "services/bridges/MmpManager.h"
#include "services/bridges/TenjinManager.h"
#include "services/consent/PushNotificationManager.h"

namespace {

const engine::TypeRegistration<AnalyticsManager, BaseManager> kType{"AnalyticsManager"};

using Json = nlohmann::ordered_json;

Json TextJson(const AnalyticsManager::Text& text) {
    return text ? Json(*text) : Json(nullptr);
}

Json ToJson(const AnalyticsManager::GameData& game) {
    // Every inner pair starts with a string, which makes the library build an object rather than
    // an array; ordered_json then keeps the keys in the order listed here.
    return Json{{"level", game.level},
                {"score", engine::JsonFieldWriter::FloatJson(game.score)},
                {"status", game.status},
                {"playtime", game.playtime}};
}

Json ToJson(const AnalyticsManager::AdData& ad) {
    return Json{{"revenue", engine::JsonFieldWriter::FloatJson(ad.revenue)},
                {"country_code", TextJson(ad.country_code)},
                {"currency", TextJson(ad.currency)},
                {"network_name", TextJson(ad.network_name)},
                {"ad_unit_id", TextJson(ad.ad_unit_id)},
                {"network_placement", TextJson(ad.network_placement)},
                {"placement", TextJson(ad.placement)},
                {"creative_id", TextJson(ad.creative_id)}};
}

Json ToJson(const AnalyticsManager::TenjinData& data) {
    return Json{{"is_init", data.is_init},
                {"advertising_id", TextJson(data.advertising_id)},
                {"ad_network", TextJson(data.ad_network)},
                {"campaign_id", TextJson(data.campaign_id)},
                {"campaign_name", TextJson(data.campaign_name)},
                {"site_id", TextJson(data.site_id)},
                {"referrer", TextJson(data.referrer)},
                {"deferred_deeplink_url", TextJson(data.deferred_deeplink_url)},
                {"clicked_tenjin_link", data.clicked_tenjin_link},
                {"is_first_session", data.is_first_session}};
}

Json ToJson(const std::vector<AnalyticsManager::AdData>& ads) {
    // An explicit array makes an empty list come out as []; a default-built Json would be null.
    Json list = Json::array();
    for (const auto& ad : ads) list.push_back(ToJson(ad));
    return list;
}

Json ToJson(const AnalyticsManager::SessionData& s) {
    // An explicit object gives {} for a session without events. AddEvent keeps one entry per name,
    // so no count overwrites another.
    Json events = Json::object();
    for (const auto& [name, count] : s.events) events[name] = count;
    Json games = Json::array();
    for (const auto& game : s.games) games.push_back(ToJson(*game));
    return Json{{"key", TextJson(s.key)},
                {"is_first", s.is_first},
                {"is_consent_flow_shown", s.is_consent_flow_shown},
                {"consent_flow_status", s.consent_flow_status},
                {"nb_start", s.nb_start},
                {"nb_win", s.nb_win},
                {"nb_lose", s.nb_lose},
                {"playtime", s.playtime},
                {"time_load", s.time_load},
                {"time_no_ads", s.time_no_ads},
                {"time_ads", s.time_ads},
                {"fps", s.fps},
                {"fps_no_ads", s.fps_no_ads},
                {"fps_ads", s.fps_ads},
                {"app_tracking_status", TextJson(s.app_tracking_status)},
                {"push_notif_status", TextJson(s.push_notif_status)},
                {"tenjin", s.tenjin ? ToJson(*s.tenjin) : Json(nullptr)},
                {"bundleID", TextJson(s.bundleID)},
                {"mmp", TextJson(s.mmp)},
                {"mediation", TextJson(s.mediation)},
                {"installerName", TextJson(s.installerName)},
                {"subplatform", TextJson(s.subplatform)},
                {"events", std::move(events)},
                {"games", std::move(games)},
                {"ads_interstitial", ToJson(s.ads_interstitial)},
                {"ads_rewarded", ToJson(s.ads_rewarded)},
                {"ads_banner", ToJson(s.ads_banner)},
                {"ads_inapp", ToJson(s.ads_inapp)}};
}

Json ToJson(const AnalyticsManager::AppData& app) {
    return Json{{"device_key", TextJson(app.device_key)},
                {"device_platform", app.device_platform},
                {"device_advertising_id", TextJson(app.device_advertising_id)},
                {"device_model", TextJson(app.device_model)},
                {"device_os_version", TextJson(app.device_os_version)},
                {"device_memory_size", app.device_memory_size},
                {"device_processor_count", app.device_processor_count},
                {"device_processor_frequency", app.device_processor_frequency},
                {"device_processor_type", TextJson(app.device_processor_type)},
                {"game_key", TextJson(app.game_key)},
                {"game_version", TextJson(app.game_version)},
                {"game_ab_testing", TextJson(app.game_ab_testing)},
                {"sdk_version", TextJson(app.sdk_version)},
                {"session", app.session ? ToJson(*app.session) : Json(nullptr)}};
}

// Frames per second over `frames` frames of `seconds`; 0 without either.
int FramesPerSecond(int frames, float seconds) {
    if (frames == 0 || seconds == 0.0f) return 0;
    // 5 frames in 2 seconds make 2.5 and give 2; 7 frames make 3.5 and give 4.
    return static_cast<int>(AnalyticsManager::RoundHalfEven(static_cast<float>(frames) / seconds));
}

int WholeSeconds(float seconds) {
    return static_cast<int>(AnalyticsManager::RoundHalfEven(seconds));
}

}  // namespace

double AnalyticsManager::RoundHalfEven(double value) {
    const double rounded = std::round(value);
    // std::round takes halves away from zero, so exact halves are redone at half scale: 2.5
    // becomes 2 * round(1.25) = 2, and 3.5 becomes 2 * round(1.75) = 4. Negative halves pass the
    // same test through trunc and fabs.
    if (std::fabs(value - std::trunc(value)) == 0.5) return 2.0 * std::round(value / 2.0);
    return rounded;
}

void AnalyticsManager::Awake() {
    KVMANAGER->SetSlot(this);
}

void AnalyticsManager::Start() {
    // Describes again even if an earlier GetSession already made the record, so that fields
    // skipped while there was no request manager can be filled now.
    DescribeDeviceAndGame(EnsureAppData());
    SessionStart();
    _onStart = true;
}

AnalyticsManager::AppData& AnalyticsManager::EnsureAppData() {
    // A game or an advert can reach the session before this manager's first frame.
    if (!_appData) {
        _appData = std::make_shared<AppData>();
        DescribeDeviceAndGame(*_appData);
    }
    return *_appData;
}

void AnalyticsManager::DescribeDeviceAndGame(AppData& app) const {
    // May be null when the record is made early; the advertising id and the A/B testing value then
    // keep what they had. kvConfig is read without a check and must be set by then.
    const RequestManager* requests = KVMANAGER->requestManager();
    app.device_key = KVMANAGER->kvConfig->deviceKey();
    app.device_platform = static_cast<int>(RequestManager::e_Platforms::Android);
    if (requests) app.device_advertising_id = requests->GetAdvertisingId();
    app.device_model = engine::Platform::deviceModel();
    app.device_os_version = engine::Platform::operatingSystem();
    app.device_memory_size = engine::Platform::systemMemorySize();
    app.device_processor_count = engine::Platform::processorCount();
    app.device_processor_frequency = engine::Platform::processorFrequency();
    app.device_processor_type = engine::Platform::processorType();
    app.game_key = KVMANAGER->kvConfig->gameKvId;
    app.game_version = engine::Platform::version();
    if (requests) app.game_ab_testing = requests->GetGameAbTesting();
    app.sdk_version = std::string(KVConfig::VERSION);
}

void AnalyticsManager::Update() {
    const float frame = engine::Time::unscaledDeltaTime();
    // The first TIME_LOAD_NB frames count as loading and stay out of both frame-rate buckets, so
    // slow start-up frames do not lower the fps.
    if (_timeNb < TIME_LOAD_NB) {
        _timeLoad += frame;
        _timeNb += 1;
        return;
    }
    const AdsManager* ads = KVMANAGER->adsManager();
    // Each frame after loading goes into exactly one bucket, which lets FillSessionEnd add the two
    // for the overall rate.
    if (ads && ads->IsInterstitialOrRewardedVisible()) {
        _fpsAdsTime += frame;
        _fpsAdsNb += 1;
    } else {
        _fpsNoAdsTime += frame;
        _fpsNoAdsNb += 1;
    }
}

void AnalyticsManager::SessionStart() {
    // A session opened before Start is kept, with what it has already counted.
    if (!EnsureAppData().session) GetSession();
}

AnalyticsManager::SessionData& AnalyticsManager::GetSession() {
    AppData& app = EnsureAppData();
    if (!app.session) {
        auto session = std::make_shared<SessionData>();
        _sessionPlaytime = engine::Time::time();
        session->key = engine::Platform::NewGuid();
        session->bundleID = engine::Platform::applicationIdentifier();
        session->mmp = KVMANAGER->kvConfig->MmpTenjin ? "TENJIN" : "";
        session->mediation = "APPLOVIN";
        session->installerName = engine::Platform::installerName();
        session->subplatform = "Google";
        app.session = std::move(session);
        // Remembers a refusal for the life of the session: a later consent alone does not make
        // data gathered before it sendable.
        _sessionRefused = !KVMANAGER->IsAnalyticsConsented();
    }
    const MmpManager* mmp = KVMANAGER->mmpManager();
    const TenjinManager* tenjin = mmp ? mmp->tenjinManager.get() : nullptr;
    // Set again on each call, because the attribution manager may appear after the session was
    // opened. The object is shared, so a deep link that arrives later still shows in the uploaded
    // JSON.
    app.session->tenjin = tenjin ? tenjin->tenjinData : nullptr;
    return *app.session;
}

void AnalyticsManager::SessionEnd() {
    // After a pause has ended the session, a quit finds none and sends nothing twice, unless some
    // call opened a new one in between.
    if (!_appData || !_appData->session) return;
    // Both tests are needed: the flag covers a refusal earlier in the session, the second the
    // consent as it stands now.
    if (_sessionRefused || !KVMANAGER->IsAnalyticsConsented()) {
        DropSession();
        return;
    }
    // Read again here because the id may have become known only after the device was described.
    if (const RequestManager* requests = KVMANAGER->requestManager())
        _appData->device_advertising_id = requests->GetAdvertisingId();
    SessionData& session = *_appData->session;
    FillSessionEnd(session);
    // Only the last game can still lack a play time, since OnGameStarted stamps the one before it
    // and OnGameFinished stamps its own. It is sent with status "START".
    if (!session.games.empty() && session.games.back()->playtime == 0)
        session.games.back()->playtime = MillisecondsSince(_gamePlaytime);
    if (SHOW_DEBUG) engine::Log::Info("[Analytics Manager] {}", GetSessionJson());
    if (RequestManager* requests = KVMANAGER->requestManager())
        requests->SendPost(requests->GetUrlEmpty("analytics/session"), GetAppJson());
    DropSession();
}

// Lets go of the open game together with its session. A game cut by a pause therefore stays
// unfinished in the sent session, and its later OnGameFinished does nothing instead of lowering
// nb_start in a session that never counted it.
void AnalyticsManager::DropSession() {
    _gameD.reset();
    if (_appData) _appData->session.reset();
}

void AnalyticsManager::OnAnalyticsConsent(bool consent) {
    if (!consent) {
        // Only marks the session; it stays open and keeps counting until SessionEnd or a later
        // consent drops it.
        _sessionRefused = true;
        return;
    }
    if (!_sessionRefused || !_appData || !_appData->session) return;
    DropSession();
    // The new session takes its refused flag from KVMANAGER->IsAnalyticsConsented(), so the saved
    // answer must be updated before this method is called, or the fresh session is marked refused
    // as well.
    GetSession();
}

void AnalyticsManager::FillSessionEnd(SessionData& session) const {
    const AdsManager* ads = KVMANAGER->adsManager();
    session.is_first = KVMANAGER->IsFirstTimeAppLaunched();
    session.is_consent_flow_shown = ads && ads->isConsentFlowShown;
    session.consent_flow_status = ads ? ads->consentFlowStatus : 0;
    session.playtime = MillisecondsSince(_sessionPlaytime);
    session.time_load = WholeSeconds(_timeLoad);
    session.time_ads = WholeSeconds(_fpsAdsTime);
    session.time_no_ads = WholeSeconds(_fpsNoAdsTime);
    // Computed from the summed buckets, not as the mean of the two rates: 300 frames in 5 s
    // without adverts and 60 in 2 s with them give 360 / 7, so 51, beside 60 and 30.
    session.fps = FramesPerSecond(_fpsNoAdsNb + _fpsAdsNb, _fpsNoAdsTime + _fpsAdsTime);
    session.fps_ads = FramesPerSecond(_fpsAdsNb, _fpsAdsTime);
    session.fps_no_ads = FramesPerSecond(_fpsNoAdsNb, _fpsNoAdsTime);
    session.app_tracking_status = ads ? ads->GetAppTrackingStatus() : "";
    const PushNotificationManager* notifications = KVMANAGER->pushNotificationManager();
    session.push_notif_status = notifications ? notifications->GetStatus() : "";
}

void AnalyticsManager::OnApplicationPause(bool paused) {
    // A pause that comes before Start is ignored, so a session opened early is not sent before the
    // manager has started.
    if (!_onStart) return;
    if (paused) {
        SessionEnd();
        pauseTime = engine::Platform::UtcNow();
        return;
    }
    SessionStart();
    // The first frame after the resume lasts the whole pause: take it back out of the frame rates.
    if (pauseTime) {
        const std::chrono::duration<float> away = engine::Platform::UtcNow() - *pauseTime;
        // For a 30 second pause this takes off 30 seconds and one frame in advance; the long frame
        // that Update adds next cancels both.
        _fpsNoAdsTime -= away.count();
        _fpsNoAdsNb -= 1;
    }
}

void AnalyticsManager::OnApplicationQuit() {
    isQuitting = true;
    SessionEnd();
}

void AnalyticsManager::AddEvent(std::string_view key, int amount) {
    SessionData& session = GetSession();
    // A linear search over a vector keeps the counters in first-counted order, which is also their
    // order in the JSON.
    for (auto& [name, count] : session.events) {
        if (name == key) {
            count += amount;
            return;
        }
    }
    session.events.emplace_back(std::string(key), amount);
}

void AnalyticsManager::AddCustomEvent(int key, int amount) {
    if (key < 0 || key > 63) {
        engine::Log::Error(
            "[Analytics Manager] The custom event ID  you are trying to send is out of bounds. Please have "
            "it "
            "between 0 and 63 included");
        return;
    }
    AddEvent("custom_event_" + std::to_string(key), amount);
}

int AnalyticsManager::SessionData::EventCount(std::string_view key) const {
    for (const auto& [name, count] : events)
        if (name == key) return count;
    return 0;
}

std::string AnalyticsManager::GetAppJson() const {
    // With no record the result is the JSON literal null as text, so it still parses.
    return _appData ? engine::JsonText(ToJson(*_appData)) : "null";
}

std::string AnalyticsManager::GetSessionJson() const {
    return _appData && _appData->session ? engine::JsonText(ToJson(*_appData->session)) : "null";
}

int AnalyticsManager::MillisecondsSince(float time) const {
    // The cast cuts off the fraction: 1.2345 seconds give 1234.
    return static_cast<int>((engine::Time::time() - time) * 1000.0f);
}

void AnalyticsManager::OnGameStarted(int level) {
    // A game replaced before it finished keeps status "START" and stays counted in nb_start; only
    // its play time is closed.
    if (_gameD) _gameD->playtime = MillisecondsSince(_gamePlaytime);
    _gameD = std::make_shared<GameData>();
    _gameD->status = "START";
    _gameD->level = level;
    _gamePlaytime = engine::Time::time();
    SessionData& session = GetSession();
    // The list and _gameD share one object, so what OnGameFinished writes through _gameD shows in
    // the session's entry.
    session.games.push_back(_gameD);
    session.nb_start += 1;
}

void AnalyticsManager::OnGameFinished(bool win, float score) {
    if (!_gameD) return;
    _gameD->score = score;
    _gameD->playtime = MillisecondsSince(_gamePlaytime);
    SessionData& session = GetSession();
    // Moves the game from unfinished to won or lost: three starts and two wins leave nb_start at 1
    // and nb_win at 2.
    session.nb_start -= 1;
    if (win) {
        _gameD->status = "WIN";
        session.nb_win += 1;
    } else {
        _gameD->status = "LOSE";
        session.nb_lose += 1;
    }
    // Without this a second OnGameFinished would count the same game again.
    _gameD.reset();
}
