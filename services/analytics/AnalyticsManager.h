#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/BaseManager.h"

/// Per-session statistics of the application: the games played in the session, won and lost.
class AnalyticsManager : public BaseManager {
public:
    /// One game of the session.
    struct GameData {
        int level = 0;
        float score = 0.0f;
        /// "START", then "WIN" or "LOSE".
        std::string status;
        /// Milliseconds of scaled time.
        int playtime = 0;
    };

    /// One paid advert impression. Text never set stays empty (null in the upload).
    struct AdData {
        float revenue = 0.0f;
        std::optional<std::string> country_code;
        std::optional<std::string> currency;
        std::optional<std::string> network_name;
        std::optional<std::string> ad_unit_id;
        std::optional<std::string> network_placement;
        std::optional<std::string> placement;
        std::optional<std::string> creative_id;
    };

    struct SessionData {
        /// Games started in this session and not finished in it.
        int nb_start = 0;
        int nb_win = 0;
        int nb_lose = 0;
        /// Named event counters, in the order they were first counted.
        std::vector<std::pair<std::string, int>> events;
        std::vector<std::shared_ptr<GameData>> games;
        /// One entry per paid rewarded impression.
        std::vector<AdData> ads_rewarded;

        /// The counter of `key`, 0 when it was never counted.
        int EventCount(std::string_view key) const;
    };

    struct AppData {
        std::shared_ptr<SessionData> session;
    };

    int ExecutionOrder() const override { return -15; }
    void Awake() override;
    void Start() override;

    /// Opens a game record (the one still open gets its play time so far).
    void OnGameStarted(int level);
    /// Closes the open game record; nothing without one.
    void OnGameFinished(bool win, float score);
    /// The current session record, created when there is none.
    SessionData& GetSession();
    /// Adds `amount` to the session's counter of `key` (created with `amount`).
    void AddEvent(std::string_view key, int amount);
    void RewardedShow() { AddEvent("rewarded_show", 1); }
    void RewardedClick() { AddEvent("rewarded_click", 1); }

private:
    void SessionStart();
    int MillisecondsSince(float time) const;

    bool _onStart = false;
    std::shared_ptr<AppData> _appData;
    std::shared_ptr<GameData> _gameD;
    float _gamePlaytime = 0.0f;
    float _sessionPlaytime = 0.0f;
};
