#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "services/BaseManager.h"

/// The services' saved state (counters, the user's switches, consent, A/B sample, language, revenue
/// roll-up) and the milestone events, each sent once per installation.
class KVDataManager : public BaseManager {
public:
    static inline const std::string PLAYER_LAUNCH_COUNT = "KV_PLAYER_LAUNCH_COUNT";
    static inline const std::string PLAYER_GAME_COUNT = "KV_PLAYER_GAME_COUNT";
    static inline const std::string ADVERTISING_ID = "ADVERTISING_ID";
    static inline const std::string VIBRATION = "VIBRATION";
    static inline const std::string SOUNDEFFECT = "SOUNDEFFECT";
    static inline const std::string SOUNDMUSIC = "SOUNDMUSIC";
    static inline const std::string AB_PLAYER_SAMPLE = "KV_PLAYER_SAMPLE";
    static inline const std::string DUSKFEN_REVENUE = "DUSKFEN_REVENUE";
    static inline const std::string LANGUAGE = "LANGUAGE";
    static inline const std::string GDPR_ADS = "GDPR_ADS";
    static inline const std::string GDPR_ANALYTICS = "GDPR_ANALYTICS";
    static inline const std::string REWARDEDS_NB = "REWARDEDS_NB";
    static inline const std::string TIMESTAMP = "TIMESTAMP";
    static inline const std::string IOS_CONSENT_SHOWN = "IOS_CONSENT_SHOWN";
    /// Followed by the event name.
    static inline const std::string MMP_EVENT = "MMP_EVENT_";

    static constexpr int DEFAULT_VIBRATION = 1;
    static constexpr int DEFAULT_SOUNDEFFECT = 1;
    static constexpr int DEFAULT_SOUNDMUSIC = 1;

    int ExecutionOrder() const override { return -15; }
    void Awake() override;

    int GetPlayerLaunchCount() const;
    void SetPlayerLaunchCount(int amount);
    void IncrementPlayerLaunchCount();
    int GetPlayerGameCount() const;
    void SetPlayerGameCount(int amount);
    void IncrementPlayerGameCount();

    std::string GetAdvertisingId() const;
    void SetAdvertisingId(std::string_view id);

    bool GetIosConsentFlowShown() const;
    void SetIosConsentFlowShown();

    /// The switches read as enabled only when the stored value is exactly 1.
    bool GetVibration() const;
    void ToggleVibration();
    void SetVibration(bool enable);
    bool GetSoundEffect() const;
    void ToggleSoundEffect();
    void SetSoundEffect(bool enable);
    bool GetSoundMusic() const;
    void ToggleSoundMusic();
    void SetSoundMusic(bool enable);

    void SetPlayerSample(std::string_view sample);
    std::string GetPlayerSample() const;
    bool HasPlayerSample() const;
    void DeletePlayerSample();

    /// The running sums of advert revenues too small to report one by one; empty when none (or when
    /// the stored text is not a JSON object of numbers).
    std::map<std::string, double> GetDuskfenRevenue() const;
    void SetDuskfenRevenue(const std::map<std::string, double>& revenues);

    void SetLanguage(std::string_view lang);
    std::string GetLanguage() const;
    bool HasLanguage() const;

    void SetGdprAds(bool consent);
    bool GetGdprAds() const;
    void SetGdprAnalytics(bool analytics);
    bool GetGdprAnalytics() const;

    int GetRewardedsNb() const;
    /// Counts one more rewarded advert displayed and sends its milestone.
    void IncrementRewardedsNb();
    /// On a win, sends the level's milestone; in every case logs "kv_level_finished".
    void IncrementLevelPlayed(int level, bool win);

    bool IsMmpEventSent(std::string_view name) const;
    void SetMmpEventSent(std::string_view name, bool value);

    /// Unix seconds now.
    int GetTimestamp() const;
    /// Seconds since the first launch.
    int GetDiffTimestamp() const;

private:
    template <size_t N>
    void CheckMmpEvent(int value, const std::array<int, N>& milestones, std::string_view endString);

    const std::array<int, 3> _rewardedsWatchedMilestones{2, 5, 7};
    const std::array<int, 17> _levelsReachedMilestones{3,  5,   7,   10,  15,  20,  25,  30, 40,
                                                       50, 100, 150, 200, 250, 300, 400, 500};
};
