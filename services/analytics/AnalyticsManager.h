#pragma once

#include <memory>
#include <string>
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

    struct SessionData {
        /// Games started in this session and not finished in it.
        int nb_start = 0;
        int nb_win = 0;
        int nb_lose = 0;
        std::vector<std::shared_ptr<GameData>> games;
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

private:
    void SessionStart();
    int MillisecondsSince(float time) const;

    bool _onStart = false;
    std::shared_ptr<AppData> _appData;
    std::shared_ptr<GameData> _gameD;
    float _gamePlaytime = 0.0f;
    float _sessionPlaytime = 0.0f;
};
