#include "services/analytics/AnalyticsManager.h"

#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "services/KVManager.h"

namespace {
const engine::TypeRegistration<AnalyticsManager, BaseManager> kType{"AnalyticsManager"};
}  // namespace

void AnalyticsManager::Awake() {
    KVMANAGER->SetSlot(this);
}

void AnalyticsManager::Start() {
    _appData = std::make_shared<AppData>();
    SessionStart();
    _onStart = true;
}

void AnalyticsManager::SessionStart() {
    if (!_appData->session) GetSession();
}

AnalyticsManager::SessionData& AnalyticsManager::GetSession() {
    // A game can start before this manager's first frame; the document is then made here.
    if (!_appData) _appData = std::make_shared<AppData>();
    if (!_appData->session) {
        _appData->session = std::make_shared<SessionData>();
        _sessionPlaytime = engine::Time::time();
    }
    return *_appData->session;
}

void AnalyticsManager::AddEvent(std::string_view key, int amount) {
    SessionData& session = GetSession();
    for (auto& [name, count] : session.events) {
        if (name == key) {
            count += amount;
            return;
        }
    }
    session.events.emplace_back(std::string(key), amount);
}

int AnalyticsManager::SessionData::EventCount(std::string_view key) const {
    for (const auto& [name, count] : events)
        if (name == key) return count;
    return 0;
}

int AnalyticsManager::MillisecondsSince(float time) const {
    return static_cast<int>((engine::Time::time() - time) * 1000.0f);
}

void AnalyticsManager::OnGameStarted(int level) {
    if (_gameD) _gameD->playtime = MillisecondsSince(_gamePlaytime);
    _gameD = std::make_shared<GameData>();
    _gameD->status = "START";
    _gameD->level = level;
    _gamePlaytime = engine::Time::time();
    SessionData& session = GetSession();
    session.games.push_back(_gameD);
    session.nb_start += 1;
}

void AnalyticsManager::OnGameFinished(bool win, float score) {
    if (!_gameD) return;
    _gameD->score = score;
    _gameD->playtime = MillisecondsSince(_gamePlaytime);
    SessionData& session = GetSession();
    session.nb_start -= 1;
    if (win) {
        _gameD->status = "WIN";
        session.nb_win += 1;
    } else {
        _gameD->status = "LOSE";
        session.nb_lose += 1;
    }
    _gameD.reset();
}
