#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/BaseManager.h"

/// Per-session statistics of the application (games played, won and lost, play and load time, frame
/// rates with and without an advert on screen, named event counters, advert impressions) with a
/// description of the device and the game, uploaded as one JSON document whenever a session ends: at
/// each pause and at quit. A resume starts a new session. While the player refuses analytics nothing
/// is uploaded: a session gathered under a refusal is dropped when it ends.
class AnalyticsManager : public BaseManager {
public:
    /// Text fields that were never set are written as null.
    using Text = std::optional<std::string>;

    /// One game of the session.
    struct GameData {
        int level = 0;
        float score = 0.0f;
        /// "START", then "WIN" or "LOSE".
        std::string status;
        /// Milliseconds of scaled time.
        int playtime = 0;
    };

    /// One paid advert impression.
    struct AdData {
        float revenue = 0.0f;
        Text country_code;
        Text currency;
        Text network_name;
        Text ad_unit_id;
        Text network_placement;
        Text placement;
        Text creative_id;
    };

    /// The attribution SDK's install data, filled by its deferred deep link.
    struct TenjinData {
        bool is_init = false;
        Text advertising_id;
        Text ad_network;
        Text campaign_id;
        Text campaign_name;
        Text site_id;
        Text referrer;
        Text deferred_deeplink_url;
        bool clicked_tenjin_link = false;
        bool is_first_session = false;
    };

    struct SessionData {
        Text key;
        bool is_first = false;
        bool is_consent_flow_shown = false;
        int consent_flow_status = 0;
        /// Games started in this session and not finished in it.
        int nb_start = 0;
        int nb_win = 0;
        int nb_lose = 0;
        /// Milliseconds of scaled time from the record's creation to the session end.
        int playtime = 0;
        int time_load = 0;
        int time_no_ads = 0;
        int time_ads = 0;
        int fps = 0;
        int fps_no_ads = 0;
        int fps_ads = 0;
        Text app_tracking_status;
        Text push_notif_status;
        /// Shared with the attribution manager, which fills it.
        std::shared_ptr<TenjinData> tenjin;
        Text bundleID;
        Text mmp;
        Text mediation;
        Text installerName;
        Text subplatform;
        /// Named event counters, in the order they were first counted.
        std::vector<std::pair<std::string, int>> events;
        std::vector<std::shared_ptr<GameData>> games;
        std::vector<AdData> ads_interstitial;
        /// One entry per paid rewarded impression.
        std::vector<AdData> ads_rewarded;
        std::vector<AdData> ads_banner;
        std::vector<AdData> ads_inapp;

        /// The counter of `key`, 0 when it was never counted.
        int EventCount(std::string_view key) const;
    };

    /// The uploaded document.
    struct AppData {
        Text device_key;
        int device_platform = 2;
        Text device_advertising_id;
        Text device_model;
        Text device_os_version;
        int device_memory_size = 0;
        int device_processor_count = 0;
        int device_processor_frequency = 0;
        Text device_processor_type;
        Text game_key;
        Text game_version;
        Text game_ab_testing;
        Text sdk_version;
        std::shared_ptr<SessionData> session;
    };

    /// Frames counted into the load time.
    static constexpr int TIME_LOAD_NB = 10;
    /// The debug log of the session document stays off.
    static constexpr bool SHOW_DEBUG = false;

    int ExecutionOrder() const override { return -15; }
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    /// Opens a game record (the one still open gets its play time so far).
    void OnGameStarted(int level);
    /// Closes the open game record; nothing without one.
    void OnGameFinished(bool win, float score);
    /// The current session record, created when there is none.
    SessionData& GetSession();
    /// The player answered the consent screen. A refusal marks the open session to be dropped; a
    /// consent after a refusal starts a fresh session, so nothing gathered under the refusal is sent.
    void OnAnalyticsConsent(bool consent);
    /// Adds `amount` to the session's counter of `key` (created with `amount`).
    void AddEvent(std::string_view key, int amount);
    /// Counts "custom_event_" + `key` for a key of 0 to 63; any other key only logs an error.
    void AddCustomEvent(int key, int amount);
    void RewardedShow() { AddEvent("rewarded_show", 1); }
    void RewardedClick() { AddEvent("rewarded_click", 1); }
    void InterstitialShow() { AddEvent("interstitial_show", 1); }
    void InterstitialClick() { AddEvent("interstitial_click", 1); }
    void BannerShow() { AddEvent("banner_show", 1); }
    void BannerClick() { AddEvent("banner_click", 1); }
    void InappAdShow() { AddEvent("inapp_show", 1); }
    void InappAdClick() { AddEvent("inapp_click", 1); }

    /// The JSON text of the whole document, and of the session alone.
    std::string GetAppJson() const;
    std::string GetSessionJson() const;

    /// `value` rounded to a whole number, halves to the even neighbour.
    static double RoundHalfEven(double value);

private:
    AppData& EnsureAppData();
    void DescribeDeviceAndGame(AppData& app) const;
    void SessionStart();
    void SessionEnd();
    void DropSession();
    void FillSessionEnd(SessionData& session) const;
    int MillisecondsSince(float time) const;

    bool _onStart = false;
    /// The open session was (at least partly) gathered while the player refused analytics.
    bool _sessionRefused = false;
    std::shared_ptr<AppData> _appData;
    std::shared_ptr<GameData> _gameD;
    float _gamePlaytime = 0.0f;
    float _sessionPlaytime = 0.0f;
    float _timeLoad = 0.0f;
    int _timeNb = 0;
    float _fpsNoAdsTime = 0.0f;
    int _fpsNoAdsNb = 0;
    float _fpsAdsTime = 0.0f;
    int _fpsAdsNb = 0;
    /// When the application was last paused; empty before the first pause.
    std::optional<std::chrono::system_clock::time_point> pauseTime;
};
