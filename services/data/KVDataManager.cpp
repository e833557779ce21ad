#include "services/data/KVDataManager.h"

#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Platform.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "game/foundation/ADataManager.h"
#include "game/foundation/KvIntExtensions.h"
#include "services/KVManager.h"
#include "services/bridges/MmpManager.h"

namespace {
const engine::TypeRegistration<KVDataManager, BaseManager> kType{"KVDataManager"};

std::string Key(std::string_view a, std::string_view b) {
    std::string key(a);
    key.append(b);
    return key;
}
}  // namespace

void KVDataManager::Awake() {
    KVMANAGER->SetSlot(this);
    // Written only when the key is absent, so later launches keep the first time, from which
    // GetDiffTimestamp measures.
    if (!ADataManager::HasKey(TIMESTAMP)) ADataManager::SetInt(TIMESTAMP, GetTimestamp());
}

int KVDataManager::GetPlayerLaunchCount() const {
    return ADataManager::GetInt(PLAYER_LAUNCH_COUNT, 0);
}
void KVDataManager::SetPlayerLaunchCount(int amount) {
    ADataManager::SetInt(PLAYER_LAUNCH_COUNT, amount);
}
void KVDataManager::IncrementPlayerLaunchCount() {
    SetPlayerLaunchCount(KvIntExtensions::SaturatingIncrement(GetPlayerLaunchCount()));
}

int KVDataManager::GetPlayerGameCount() const {
    return ADataManager::GetInt(PLAYER_GAME_COUNT, 0);
}
void KVDataManager::SetPlayerGameCount(int amount) {
    ADataManager::SetInt(PLAYER_GAME_COUNT, amount);
}
void KVDataManager::IncrementPlayerGameCount() {
    SetPlayerGameCount(KvIntExtensions::SaturatingIncrement(GetPlayerGameCount()));
}

std::string KVDataManager::GetAdvertisingId() const {
    return ADataManager::GetString(ADVERTISING_ID, "");
}
void KVDataManager::SetAdvertisingId(std::string_view id) {
    ADataManager::SetString(ADVERTISING_ID, std::string(id));
}

bool KVDataManager::GetIosConsentFlowShown() const {
    return ADataManager::GetBool(IOS_CONSENT_SHOWN, false);
}
// One-way: the flag is only ever set to true here.
void KVDataManager::SetIosConsentFlowShown() {
    ADataManager::SetBool(IOS_CONSENT_SHOWN, true);
}

// Only a stored 1 means on; any other number reads as off, and toggling then writes 1. The sound
// effect and music settings work the same way.
bool KVDataManager::GetVibration() const {
    return ADataManager::GetInt(VIBRATION, DEFAULT_VIBRATION) == 1;
}
void KVDataManager::ToggleVibration() {
    ADataManager::SetInt(VIBRATION, GetVibration() ? 0 : 1);
}
void KVDataManager::SetVibration(bool enable) {
    ADataManager::SetInt(VIBRATION, enable ? 1 : 0);
}

bool KVDataManager::GetSoundEffect() const {
    return ADataManager::GetInt(SOUNDEFFECT, DEFAULT_SOUNDEFFECT) == 1;
}
void KVDataManager::ToggleSoundEffect() {
    ADataManager::SetInt(SOUNDEFFECT, GetSoundEffect() ? 0 : 1);
}
void KVDataManager::SetSoundEffect(bool enable) {
    ADataManager::SetInt(SOUNDEFFECT, enable ? 1 : 0);
}

bool KVDataManager::GetSoundMusic() const {
    return ADataManager::GetInt(SOUNDMUSIC, DEFAULT_SOUNDMUSIC) == 1;
}
void KVDataManager::ToggleSoundMusic() {
    ADataManager::SetInt(SOUNDMUSIC, GetSoundMusic() ? 0 : 1);
}
void KVDataManager::SetSoundMusic(bool enable) {
    ADataManager::SetInt(SOUNDMUSIC, enable ? 1 : 0);
}

void KVDataManager::SetPlayerSample(std::string_view sample) {
    ADataManager::SetString(AB_PLAYER_SAMPLE, std::string(sample));
}
std::string KVDataManager::GetPlayerSample() const {
    return ADataManager::GetString(AB_PLAYER_SAMPLE, "");
}
// Tells a saved sample from none, which GetPlayerSample cannot do, since it returns "" for both a
// missing and an empty one.
bool KVDataManager::HasPlayerSample() const {
    return ADataManager::HasKey(AB_PLAYER_SAMPLE);
}
void KVDataManager::DeletePlayerSample() {
    ADataManager::DeleteKey(AB_PLAYER_SAMPLE);
}

std::map<std::string, double> KVDataManager::GetDuskfenRevenue() const {
    std::map<std::string, double> revenues;
    const std::string text = ADataManager::GetString(DUSKFEN_REVENUE, "{}");
    // With exceptions turned off, malformed text gives a discarded value. That is not an object
    // either, so the next test catches it along with valid JSON of another kind, such as "[]".
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) {
        engine::Log::Error("[KVDataManager] {} is not a JSON object: the revenue roll-up starts empty",
                           DUSKFEN_REVENUE);
        return revenues;
    }
    for (const auto& [key, value] : json.items()) {
        if (!value.is_number()) {
            engine::Log::Error(
                "[KVDataManager] {} holds a value that is not a number: the revenue roll-up starts empty",
                DUSKFEN_REVENUE);
            // One bad value drops the entries already read too: {"a": 1.5, "b": "x"} gives an
            // empty map, not a map with only "a".
            return {};
        }
        revenues[key] = value.get<double>();
    }
    return revenues;
}

void KVDataManager::SetDuskfenRevenue(const std::map<std::string, double>& revenues) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const auto& [key, value] : revenues) json[key] = value;
    ADataManager::SetString(DUSKFEN_REVENUE, engine::JsonText(json));
}

void KVDataManager::SetLanguage(std::string_view lang) {
    ADataManager::SetString(LANGUAGE, std::string(lang));
}
// "EN" is only a fallback and is not saved, so HasLanguage stays false until a language is set.
std::string KVDataManager::GetLanguage() const {
    return ADataManager::GetString(LANGUAGE, "EN");
}
bool KVDataManager::HasLanguage() const {
    return ADataManager::HasKey(LANGUAGE);
}

void KVDataManager::SetGdprAds(bool consent) {
    ADataManager::SetBool(GDPR_ADS, consent);
}
// Reads as true until an answer is saved, as does the analytics consent, so the consent screen's
// toggles start switched on for a new player.
bool KVDataManager::GetGdprAds() const {
    return ADataManager::GetBool(GDPR_ADS, true);
}
void KVDataManager::SetGdprAnalytics(bool analytics) {
    ADataManager::SetBool(GDPR_ANALYTICS, analytics);
}
bool KVDataManager::GetGdprAnalytics() const {
    return ADataManager::GetBool(GDPR_ANALYTICS, true);
}

int KVDataManager::GetRewardedsNb() const {
    return ADataManager::GetInt(REWARDEDS_NB, 0);
}

void KVDataManager::IncrementRewardedsNb() {
    const int count = KvIntExtensions::SaturatingIncrement(GetRewardedsNb());
    ADataManager::SetInt(REWARDEDS_NB, count);
    CheckMmpEvent(count, _rewardedsWatchedMilestones, "_rewardeds_watched");
}

// A lost level reports no milestone but still logs the finished event.
void KVDataManager::IncrementLevelPlayed(int level, bool win) {
    if (win) CheckMmpEvent(level, _levelsReachedMilestones, "_level_reached");
    engine::AnalyticsSdk::Get().LogEvent("kv_level_finished");
}

// Each event has its own flag, stored under the MMP_EVENT prefix followed by the event's name.
bool KVDataManager::IsMmpEventSent(std::string_view name) const {
    return ADataManager::GetBool(Key(MMP_EVENT, name), false);
}
void KVDataManager::SetMmpEventSent(std::string_view name, bool value) {
    ADataManager::SetBool(Key(MMP_EVENT, name), value);
}

// Whole UTC seconds; the division drops the rest, so 1999 ms gives 1.
int KVDataManager::GetTimestamp() const {
    return static_cast<int>(engine::Platform::UtcNowMilliseconds() / 1000);
}

// Seconds since the stored first time. It relies on Awake having written the key: without it the
// fallback 0 would return the full current timestamp. A device clock set back can make the result
// negative.
int KVDataManager::GetDiffTimestamp() const {
    return GetTimestamp() - ADataManager::GetInt(TIMESTAMP, 0);
}

// Matches exact values, so a count that jumps past a milestone does not report it. If 10 is a
// milestone, the first win at level 10 sends "10_level_reached", saves its flag and logs
// "kv_10_level_reached"; a second win there finds the flag and sends nothing.
template <size_t N>
void KVDataManager::CheckMmpEvent(int value, const std::array<int, N>& milestones,
                                  std::string_view endString) {
    const std::string name = Key(std::to_string(value), endString);
    for (int milestone : milestones) {
        if (value != milestone || IsMmpEventSent(name)) continue;
        KVMANAGER->mmpManager()->SendEvent(name);
        SetMmpEventSent(name, true);
        engine::AnalyticsSdk::Get().LogEvent(Key("kv_", name));
        return;
    }
}
