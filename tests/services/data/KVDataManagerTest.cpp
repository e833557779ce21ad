/*
 * Exercises the hub's stored player data: counters, milestone flags, switches, revenue and the
 * first launch time. Calls on the data manager are checked against PlayerPrefs underneath, where a
 * key carries a trailing 1, so VIBRATION is stored as VIBRATION1; ADataManager takes the key
 * without it. Some increments also send a milestone to attribution and analytics, guarded by a
 * stored flag. KVDataManagerTest starts the hub in SetUp, while the timestamp test starts it
 * itself because the clock must be set first.
 */
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "engine/platform/Platform.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/foundation/ADataManager.h"
#include "services/data/KVDataManager.h"
#include "support/AllocationCounter.h"
#include "support/ServicesTest.h"

using namespace engine;

namespace {

class KVDataManagerTest : public kvtest::ServicesTest {
protected:
    KVDataManager& data() { return *hub()->dataManager(); }
    // Tests begin after the hub has started, so values it saves on the way up, such as the
    // language and the timestamp, are already stored.
    void SetUp() override {
        ServicesTest::SetUp();
        StartHub();
    }
};

TEST_F(KVDataManagerTest, RewardedMilestonesAreSentOncePerInstallation) {
    struct Step {
        int count;
        const char* milestone;  // nullptr: none
    };
    const Step steps[] = {
        {1, nullptr}, {2, "2_rewardeds_watched"}, {3, nullptr}, {4, nullptr}, {5, "5_rewardeds_watched"},
        {6, nullptr}, {7, "7_rewardeds_watched"}, {8, nullptr}};
    // Holds the milestones due so far and is compared whole after each step, so an early, repeated
    // or missing event fails at the count where it happens. After count 5 it holds two names,
    // after 7 three.
    std::vector<std::string> expected;
    for (const Step& step : steps) {
        data().IncrementRewardedsNb();
        ASSERT_EQ(data().GetRewardedsNb(), step.count);
        if (step.milestone) expected.emplace_back(step.milestone);
        EXPECT_EQ(attributionEvents(), expected) << "at " << step.count;
        if (step.milestone) {
            EXPECT_TRUE(data().IsMmpEventSent(step.milestone));
            // Analytics receives the same milestone under a kv_ prefix, while attribution gets the
            // bare name.
            EXPECT_EQ(AnalyticsSdk::Get().Count(std::string("kv_") + step.milestone), 1);
        }
    }

    // The count is lost but the flags stay: reaching 2 again sends nothing.
    ADataManager::DeleteKey(KVDataManager::REWARDEDS_NB);
    // The deleted count restarts at 0, so these two calls pass 1 and land on 2 again.
    data().IncrementRewardedsNb();
    data().IncrementRewardedsNb();
    EXPECT_EQ(attributionEvents().size(), 3u);
    EXPECT_EQ(AnalyticsSdk::Get().Count("kv_2_rewardeds_watched"), 1);
}

TEST_F(KVDataManagerTest, LevelMilestonesOnWinsOnly) {
    const int milestones[] = {3, 5, 7, 10, 15, 20, 25, 30, 40, 50, 100, 150, 200, 250, 300, 400, 500};
    int finished = 0;
    std::vector<std::string> expected;
    // Runs one level past the last milestone, to show that nothing is sent beyond 500.
    for (int level = 1; level <= 501; ++level) {
        data().IncrementLevelPlayed(level, false);  // a loss first: never a milestone
        data().IncrementLevelPlayed(level, true);
        // Both the loss and the win count as a finished level, so 501 levels give 1002
        // kv_level_finished events.
        finished += 2;
        for (int m : milestones)
            if (m == level) expected.push_back(std::to_string(level) + "_level_reached");
    }
    EXPECT_EQ(attributionEvents(), expected);
    EXPECT_EQ(AnalyticsSdk::Get().Count("kv_level_finished"), finished);
    EXPECT_EQ(AnalyticsSdk::Get().Count("kv_3_level_reached"), 1);
    EXPECT_EQ(AnalyticsSdk::Get().Count("kv_4_level_reached"), 0);

    data().IncrementLevelPlayed(3, true);
    EXPECT_EQ(attributionEvents().size(), expected.size()) << "a milestone won again is not sent again";
}

// Counters stop at their maximum instead of wrapping to a negative count; a value of the wrong type
// logs one error naming its key and counts from 0.
TEST_F(KVDataManagerTest, CountersSaturateAndAWrongTypeIsReported) {
    struct Counter {
        const std::string& key;
        std::function<void()> increment;
        std::function<int()> read;
    };
    const Counter counters[] = {
        {KVDataManager::PLAYER_LAUNCH_COUNT, [&] { data().IncrementPlayerLaunchCount(); },
         [&] { return data().GetPlayerLaunchCount(); }},
        {KVDataManager::PLAYER_GAME_COUNT, [&] { data().IncrementPlayerGameCount(); },
         [&] { return data().GetPlayerGameCount(); }},
        {KVDataManager::REWARDEDS_NB, [&] { data().IncrementRewardedsNb(); },
         [&] { return data().GetRewardedsNb(); }},
    };
    for (const Counter& c : counters) {
        SCOPED_TRACE(c.key);
        // One more than the maximum, 2147483647, would overflow a signed int, which is undefined
        // behaviour in C++.
        ADataManager::SetInt(c.key, std::numeric_limits<int>::max());
        c.increment();
        EXPECT_EQ(c.read(), std::numeric_limits<int>::max());

        ADataManager::SetString(c.key, "many");
        logs().Clear();
        // The text counts as 0, so the increment stores the integer 1 over it. The read that
        // follows then finds the right type, which is why a single error covers both calls.
        c.increment();
        EXPECT_EQ(c.read(), 1);
        EXPECT_EQ(logs().Count(LogLevel::Error), 1);
        EXPECT_TRUE(logs().Contains(ADataManager::GetKey(c.key)));
    }
}

TEST_F(KVDataManagerTest, MilestoneFlagIsStoredEvenWhenTheAttributionLayerIsNotUp) {
    // The shipped attribution manager drops events until its SDK starts; the flag is stored anyway.
    data().IncrementLevelPlayed(5, true);
    EXPECT_TRUE(data().IsMmpEventSent("5_level_reached"));
    // The stored flag key is built from MMP_EVENT_, the event name and the suffix 1.
    EXPECT_TRUE(PlayerPrefs::HasKey("MMP_EVENT_5_level_reached1"));
}

TEST_F(KVDataManagerTest, EveryStoredKeyCarriesTheVersionSuffix) {
    struct KeyCase {
        std::string key;
        std::function<void(KVDataManager&)> write;
    };
    // TIMESTAMP has an empty write because starting the hub has already stored it. The MMP_EVENT_x
    // row shows that a key built from an event name gets the suffix too.
    const KeyCase cases[] = {
        {"KV_PLAYER_LAUNCH_COUNT", [](KVDataManager& d) { d.IncrementPlayerLaunchCount(); }},
        {"KV_PLAYER_GAME_COUNT", [](KVDataManager& d) { d.IncrementPlayerGameCount(); }},
        {"ADVERTISING_ID", [](KVDataManager& d) { d.SetAdvertisingId("ad-id"); }},
        {"VIBRATION", [](KVDataManager& d) { d.ToggleVibration(); }},
        {"SOUNDEFFECT", [](KVDataManager& d) { d.ToggleSoundEffect(); }},
        {"SOUNDMUSIC", [](KVDataManager& d) { d.ToggleSoundMusic(); }},
        {"KV_PLAYER_SAMPLE", [](KVDataManager& d) { d.SetPlayerSample("B"); }},
        {"DUSKFEN_REVENUE",
         [](KVDataManager& d) {
             d.SetDuskfenRevenue({{"REWARDEDnetFR", 0.00002}});
         }},
        {"LANGUAGE", [](KVDataManager& d) { d.SetLanguage("FR"); }},
        {"GDPR_ADS", [](KVDataManager& d) { d.SetGdprAds(false); }},
        {"GDPR_ANALYTICS", [](KVDataManager& d) { d.SetGdprAnalytics(false); }},
        {"REWARDEDS_NB", [](KVDataManager& d) { d.IncrementRewardedsNb(); }},
        {"TIMESTAMP", [](KVDataManager&) {}},
        {"IOS_CONSENT_SHOWN", [](KVDataManager& d) { d.SetIosConsentFlowShown(); }},
        {"MMP_EVENT_x", [](KVDataManager& d) { d.SetMmpEventSent("x", true); }},
    };
    for (const KeyCase& c : cases) {
        c.write(data());
        EXPECT_TRUE(PlayerPrefs::HasKey(c.key + "1")) << c.key;
        // The bare key must be absent as well, or a value written under both names would go
        // unnoticed.
        EXPECT_FALSE(PlayerPrefs::HasKey(c.key)) << c.key;
    }
    EXPECT_EQ(data().GetLanguage(), "FR");
    EXPECT_TRUE(data().HasPlayerSample());
    data().DeletePlayerSample();
    EXPECT_FALSE(PlayerPrefs::HasKey("KV_PLAYER_SAMPLE1"));
}

TEST_F(KVDataManagerTest, DefaultsOfAFreshInstallation) {
    EXPECT_EQ(data().GetPlayerGameCount(), 0);
    EXPECT_EQ(data().GetAdvertisingId(), "");
    // The switches and both consents read as on when nothing is stored, unlike the counters, which
    // start at 0.
    EXPECT_TRUE(data().GetVibration());
    EXPECT_TRUE(data().GetSoundEffect());
    EXPECT_TRUE(data().GetSoundMusic());
    // No sample is configured; the settings screen's version line asked for one as the hub started, so
    // the empty sample is saved.
    EXPECT_EQ(data().GetPlayerSample(), "");
    EXPECT_TRUE(data().HasPlayerSample());
    EXPECT_TRUE(data().GetDuskfenRevenue().empty());
    EXPECT_EQ(data().GetLanguage(), "EN");
    EXPECT_TRUE(data().HasLanguage()) << "the localisation saves the device's language when the hub wakes";
    EXPECT_TRUE(data().GetGdprAds());
    EXPECT_TRUE(data().GetGdprAnalytics());
    EXPECT_EQ(data().GetRewardedsNb(), 0);
    EXPECT_FALSE(data().GetIosConsentFlowShown());
}

TEST_F(KVDataManagerTest, SwitchesReadOnOnlyForOne) {
    struct SwitchCase {
        const char* key;
        std::function<bool(KVDataManager&)> get;
        std::function<void(KVDataManager&)> toggle;
        std::function<void(KVDataManager&, bool)> set;
    };
    // std::function calls these member pointers with the manager as first argument, so one loop
    // can drive three switches.
    const SwitchCase switches[] = {
        {"VIBRATION1", &KVDataManager::GetVibration, &KVDataManager::ToggleVibration,
         &KVDataManager::SetVibration},
        {"SOUNDEFFECT1", &KVDataManager::GetSoundEffect, &KVDataManager::ToggleSoundEffect,
         &KVDataManager::SetSoundEffect},
        {"SOUNDMUSIC1", &KVDataManager::GetSoundMusic, &KVDataManager::ToggleSoundMusic,
         &KVDataManager::SetSoundMusic},
    };
    for (const SwitchCase& s : switches) {
        // 2 is neither on nor off as written, and it reads as off. Toggling therefore has to store
        // 1; plain arithmetic such as 1 - 2 would leave -1.
        PlayerPrefs::SetInt(s.key, 2);
        EXPECT_FALSE(s.get(data())) << s.key;
        s.toggle(data());
        EXPECT_EQ(PlayerPrefs::GetInt(s.key), 1) << s.key;
        s.toggle(data());
        EXPECT_EQ(PlayerPrefs::GetInt(s.key), 0) << s.key;
        s.set(data(), true);
        EXPECT_TRUE(s.get(data())) << s.key;
    }
}

TEST_F(KVDataManagerTest, AWrongTypedSwitchIsReportedOncePerKeyAndRereadWithoutAllocating) {
    // Neither value is an integer, so both switches fall back to their default, on. The float 1.0
    // is not accepted as 1.
    PlayerPrefs::SetString("SOUNDEFFECT1", "on");
    PlayerPrefs::SetFloat("VIBRATION1", 1.0f);
    logs().Clear();
    // 200 reads must produce two errors in all, one per key, so a switch read every frame cannot
    // flood the log.
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(data().GetSoundEffect());
        EXPECT_TRUE(data().GetVibration());
    }
    EXPECT_EQ(logs().Count(LogLevel::Error), 2);
    EXPECT_EQ(logs().Count(LogLevel::Error, "'SOUNDEFFECT1'"), 1);
    EXPECT_EQ(logs().Count(LogLevel::Error, "'VIBRATION1'"), 1);

    // Checked only where allocations are counted. The error for this key has already been reported
    // above, so the scope measures repeated reads alone.
    if (kvtest::AllocationsCounted()) {
        kvtest::AllocationScope allocations;
        for (int i = 0; i < 100; ++i) (void)data().GetSoundEffect();
        EXPECT_EQ(allocations.count(), 0u);
    }
    // Writing through the setter replaces the text with a proper value, which ends the fallback to
    // on.
    data().SetSoundEffect(false);
    EXPECT_FALSE(data().GetSoundEffect()) << "a value of the right type is read again";
}

TEST_F(KVDataManagerTest, RevenueRollUpRoundTripsAndSurvivesADamagedText) {
    // Amounts this small would be lost if the stored text were rounded to a few decimals.
    data().SetDuskfenRevenue({{"REWARDEDnetA", 0.00004}, {"REWARDEDnetB", 0.00001}});
    std::map<std::string, double> read = data().GetDuskfenRevenue();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_DOUBLE_EQ(read["REWARDEDnetA"], 0.00004);

    // Three kinds of damage: text that does not parse, valid JSON that is not an object, and an
    // object whose value is not a number. Each gives an empty map and one error naming the key.
    for (const char* damaged : {"not json", "[1,2]", "{\"a\":\"text\"}"}) {
        PlayerPrefs::SetString("DUSKFEN_REVENUE1", damaged);
        logs().Clear();
        EXPECT_TRUE(data().GetDuskfenRevenue().empty()) << damaged;
        EXPECT_EQ(logs().Count(LogLevel::Error, "DUSKFEN_REVENUE"), 1) << damaged;
    }
}

}  // namespace

namespace {

using TimestampTest = kvtest::ServicesTest;

TEST_F(TimestampTest, FirstLaunchTimeIsStoredOnce) {
    // The clock is in milliseconds, but whole seconds are stored: 1700000000123 becomes
    // 1700000000, which fits the int that PlayerPrefs holds.
    Platform::settings().utcStartMilliseconds = int64_t{1700000000123};
    StartHub();
    EXPECT_EQ(PlayerPrefs::GetInt("TIMESTAMP1"), 1700000000);
    Seconds(2.0f);
    EXPECT_EQ(hub()->dataManager()->GetDiffTimestamp(), 2);

    // The restart keeps the data folder, so the second launch finds the first one's timestamp.
    RestartEngine();
    Platform::settings().utcStartMilliseconds = int64_t{1800000000999};
    StartHub();
    EXPECT_EQ(PlayerPrefs::GetInt("TIMESTAMP1"), 1700000000) << "a later launch leaves it";
    // GetTimestamp gives the current time, not the stored one. The 999 ms are cut off; rounding
    // would give 1800000001.
    EXPECT_EQ(hub()->dataManager()->GetTimestamp(), 1800000000);
}

}  // namespace
