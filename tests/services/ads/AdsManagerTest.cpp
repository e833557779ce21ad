/*
 * Runs the rewarded-advert service from start-up to the answer a screen receives, with scripted
 * advert, bidding, attribution and analytics SDKs. A test scripts the SDK settings, starts the
 * hub, waits for an advert to load, asks for it and lets frames pass until the callback has filled
 * an Answer. It then compares that answer, the SDK call log, the session data and the saved data
 * with what the script should lead to. The SDKs are global objects, so a test with several cases
 * calls RestartEngine before each one, and then sets its script before StartHub.
 */
#include <map>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/sdk/AdMediation.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "engine/sdk/Attribution.h"
#include "engine/sdk/HeaderBidding.h"
#include "engine/sdk/SdkLog.h"
#include "engine/sdk/SdkSettings.h"
#include "game/foundation/ADataManager.h"
#include "services/ads/AdsManager.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/bridges/MmpManager.h"
#include "services/data/KVDataManager.h"
#include "services/sound/SoundManager.h"
#include "support/ServicesTest.h"

using namespace engine;

namespace {

// The key joins the advert format, the network name and the country code with nothing between
// them: "REWARDED", "StandInNetwork" and "US". It has to match the values the mediation SDK
// reports.
constexpr const char* kRollUpKey = "REWARDEDStandInNetworkUS";

/// What a screen's rewarded callback saw when it ran.
struct Answer {
    // The defaults for the time scale and the advert's visibility are the opposite of what a
    // finished advert leaves, so an answer that was never filled in cannot pass for a good one.
    int called = 0;
    bool rewarded = false;
    float timeScale = -1.0f;
    bool musicPlaying = false;
    bool advertVisible = true;
};

class AdsManagerTest : public kvtest::ServicesTest {
protected:
    // The accessors look their object up at each call instead of keeping a pointer, so they remain
    // usable after RestartEngine.
    AdMediationSettings& mediation() { return AdMediationSdk::Get().settings; }
    AdsManager& ads() { return *hub()->adsManager(); }
    AnalyticsManager::SessionData& session() { return hub()->analyticsManager()->GetSession(); }
    int Calls(const char* sdk, const char* call) { return SdkLog::Get().Count(sdk, call); }

    /// Starts the hub with music playing and waits until the first advert is loaded.
    void StartWithAnAdvertReady() {
        StartHub();
        hub()->soundManager()->PlayMusic("Theme");
        ASSERT_TRUE(MusicPlaying());
        WaitUntilReady();
    }
    void WaitUntilReady() {
        // The wait is bounded at 500 frames, 10 s at 0.02 s a frame, so an advert that never loads
        // fails the test instead of hanging it. A failed ASSERT leaves only this helper, and the
        // calling test goes on.
        for (int i = 0; i < 500 && !ads().IsRewardedAdReady(); ++i) Frame();
        ASSERT_TRUE(ads().IsRewardedAdReady());
    }
    bool MusicPlaying() const {
        // A missing music source counts as music that is not playing.
        AudioSource* music = hub()->soundManager()->GetMusicAudiosource();
        return music && music->isPlaying();
    }
    /// Asks for an advert; the callback notes what it saw.
    bool Show(Answer& answer) {
        // The callback keeps a reference to the answer, so the Answer must outlive the advert. The
        // return value tells whether the request was taken; the reward comes only through the
        // callback.
        return ads().ShowRewarded([this, &answer](bool rewarded) {
            if (answer.called++) return;  // a second call is a fault; the first one's view is kept
            answer.rewarded = rewarded;
            answer.timeScale = Time::timeScale();
            answer.musicPlaying = MusicPlaying();
            answer.advertVisible = ads().rewardedVisible();
        });
    }
    /// Runs frames until the callback ran (bounded).
    void WaitForAnswer(const Answer& answer, float seconds = 10.0f) {
        // The default of 10 s makes 10 / 0.02 = 500 frames. If the callback has already run inside
        // Show, the loop ends at once.
        for (int i = 0; i < static_cast<int>(seconds / 0.02f) && !answer.called; ++i) Frame();
        ASSERT_EQ(answer.called, 1);
    }
    /// Shows one advert to its end and waits for the next to load.
    void WatchOne() {
        // An advert must be ready on entry, and one is ready again on return, so calls can follow
        // each other directly.
        Answer answer;
        ASSERT_TRUE(Show(answer));
        WaitForAnswer(answer);
        WaitUntilReady();
    }
};

TEST_F(AdsManagerTest, NoAdvertAnswersFalseInsideTheCall) {
    struct Case {
        const char* name;
        bool fill;
        float waitSeconds;
    };
    // The two cases reach the same refusal by different ways: with no waiting the SDK is not yet
    // initialised, and after 3 s without fill it is running but has nothing loaded.
    const Case cases[] = {{"before the SDK is initialised", true, 0.0f}, {"no fill", false, 3.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestartEngine();
        mediation().fill = c.fill;
        StartHub();
        hub()->soundManager()->PlayMusic("Theme");
        Seconds(c.waitSeconds);
        // A scale other than 1 tells a time scale left alone from one reset to normal speed.
        Time::SetTimeScale(0.7f);

        Answer answer;
        EXPECT_FALSE(ads().IsRewardedAdReady());
        EXPECT_FALSE(Show(answer));
        EXPECT_EQ(answer.called, 1) << "answered before the call returns";
        EXPECT_FALSE(answer.rewarded);
        EXPECT_TRUE(MusicPlaying());
        EXPECT_FLOAT_EQ(Time::timeScale(), 0.7f);
        EXPECT_EQ(Calls("AdMediation", "ShowRewardedAd"), 0);
    }
}

// What a settings file can script, as the game reads it: each advert path and the revenue it reports.
TEST_F(AdsManagerTest, TheSdkSettingsFileScriptsEveryRewardedPath) {
    struct Case {
        const char* json;
        // This is what Show returns, which means that the request was taken and not that an advert
        // appeared: with displayFails it is true, although the callback then answers false.
        bool shown;
        bool rewarded;
        int impressions;
    };
    // The first load failure is retried, so that case still ends in a reward. The last case earns
    // its reward too, but 0.00005 is too small to be reported alone, so it counts no impression.
    const Case cases[] = {
        {R"({"adMediation": {"fill": false}})", false, false, 0},
        {R"({"adMediation": {"loadFailures": 1, "revenue": 0.5}})", true, true, 1},
        {R"({"adMediation": {"rewardEarned": false}})", true, false, 1},
        {R"({"adMediation": {"displayFails": true}})", true, false, 0},
        {R"({"adMediation": {"revenues": [0.00005]}, "headerBidding": {"bidSucceeds": false}})", true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        RestartEngine();
        SdkSettings settings;
        std::string error;
        ASSERT_TRUE(SdkSettingsFromJson(nlohmann::json::parse(c.json), settings, error)) << error;
        ApplySdkSettings(settings);
        StartHub();
        // The wait covers the failed load, the 2 s pause and the second load, and is the same for
        // the cases that load at the first attempt.
        Seconds(4.5f);  // a failed first load is tried again 2 s later
        Answer answer;
        EXPECT_EQ(Show(answer), c.shown);
        WaitForAnswer(answer);
        EXPECT_EQ(answer.rewarded, c.rewarded);
        EXPECT_EQ(AnalyticsSdk::Get().Count("ad_impression"), c.impressions);
    }
}

TEST_F(AdsManagerTest, AnEarnedRewardFreezesTheGameUntilTheAdvertClosesOnItsOwnClock) {
    mediation().clicked = true;
    mediation().revenue = 0.002;
    StartWithAnAdvertReady();
    // With 0.5 in force before the advert, a later return to 0.5 shows that the earlier scale was
    // kept and restored, not replaced by 1.
    Time::SetTimeScale(0.5f);

    Answer answer;
    ASSERT_TRUE(Show(answer));
    EXPECT_FALSE(answer.called);
    EXPECT_FALSE(MusicPlaying()) << "the music pauses when the advert is asked for";
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f) << "the game freezes only once it is displayed";

    // After 0.3 s the advert is on screen but far from its end, so the frozen state can be
    // examined before the callback runs.
    Seconds(0.3f);
    ASSERT_TRUE(ads().rewardedVisible());
    EXPECT_TRUE(ads().IsInterstitialOrRewardedVisible());
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
    EXPECT_EQ(session().EventCount("rewarded_show"), 1);
    EXPECT_EQ(session().EventCount("rewarded_click"), 1);
    // The saved count and the show event rise when the advert is displayed, before any reward is
    // known.
    EXPECT_EQ(hub()->dataManager()->GetRewardedsNb(), 1);

    ASSERT_EQ(session().ads_rewarded.size(), 1u);
    const AnalyticsManager::AdData& ad = session().ads_rewarded[0];
    EXPECT_FLOAT_EQ(ad.revenue, 0.002f);
    EXPECT_EQ(ad.country_code, "US");
    // Currency and placement stay unset in the session data instead of being filled with an empty
    // text.
    EXPECT_EQ(ad.currency, std::nullopt);
    EXPECT_EQ(ad.network_name, "StandInNetwork");
    EXPECT_EQ(ad.ad_unit_id, config().AndroidRewarded);
    EXPECT_EQ(ad.network_placement, "standin_placement");
    EXPECT_EQ(ad.placement, std::nullopt);
    EXPECT_EQ(ad.creative_id, "standin_creative");
    ASSERT_NE(attributionSdk(), nullptr);
    EXPECT_EQ(attributionSdk()->revenues().size(), 1u) << "the attribution SDK hears of the revenue itself";

    // Scaled time stands still; the advert runs on real time and closes after its 5 s.
    const float frozenAt = Time::time();
    WaitForAnswer(answer);
    EXPECT_FLOAT_EQ(Time::time(), frozenAt);
    EXPECT_TRUE(answer.rewarded);
    EXPECT_FLOAT_EQ(answer.timeScale, 0.5f) << "restored before the callback";
    EXPECT_TRUE(answer.musicPlaying) << "resumed before the callback";
    EXPECT_FALSE(answer.advertVisible);

    // One load belongs to the start and one to the closing of this advert.
    EXPECT_EQ(Calls("AdMediation", "LoadRewardedAd"), 2) << "the next advert loads at once";
    WaitUntilReady();
}

TEST_F(AdsManagerTest, AskingAgainWhileAnAdvertShowsLeavesItsCallerTheReward) {
    StartWithAnAdvertReady();
    Answer first, second;
    ASSERT_TRUE(Show(first));
    Seconds(0.3f);
    ASSERT_TRUE(ads().rewardedVisible());
    // The second request is refused and answered false within the call. It must not take the place
    // of the first callback, which is still waiting for its reward.
    EXPECT_FALSE(Show(second));
    EXPECT_EQ(second.called, 1);
    EXPECT_FALSE(second.rewarded);
    WaitForAnswer(first);
    EXPECT_TRUE(first.rewarded);
    EXPECT_EQ(second.called, 1) << "the second caller is answered once";
}

TEST_F(AdsManagerTest, AnAdvertClosedEarlyAnswersFalseWithTheGameUnfrozen) {
    struct Case {
        const char* name;
        bool autoClose;
        bool displays;
    };
    // In the third case the display latency of 1000 s keeps the advert from appearing, so it is
    // closed while it is pending and the game has not been frozen.
    for (const Case& c :
         {Case{"closes before its reward", true, true}, Case{"closed by its close button", false, true},
          Case{"closed before it displayed", false, false}}) {
        SCOPED_TRACE(c.name);
        RestartEngine();
        mediation().rewardEarned = false;
        mediation().autoClose = c.autoClose;
        if (!c.displays) mediation().displayLatency = 1000.0f;
        StartWithAnAdvertReady();
        Time::SetTimeScale(0.8f);

        Answer answer;
        ASSERT_TRUE(Show(answer));
        Seconds(1.0f);
        ASSERT_EQ(ads().rewardedVisible(), c.displays);
        // With autoClose off the advert stays open until it is ended here; without this call the
        // wait below would run out.
        if (!c.autoClose) AdMediationSdk::Get().FinishAd(false);
        WaitForAnswer(answer);
        EXPECT_FALSE(answer.rewarded);
        EXPECT_FLOAT_EQ(answer.timeScale, 0.8f);
        EXPECT_TRUE(answer.musicPlaying);
        EXPECT_EQ(Calls("AdMediation", "LoadRewardedAd"), 2);
    }
}

TEST_F(AdsManagerTest, AFailedDisplayAnswersFalseResumesTheMusicAndLoadsAgain) {
    mediation().displayFails = true;
    StartWithAnAdvertReady();
    Time::SetTimeScale(0.8f);

    Answer answer;
    ASSERT_TRUE(Show(answer));
    EXPECT_FALSE(MusicPlaying());
    // A failed display has to be answered within 1 s, or 50 frames, which is shorter than an
    // advert's normal 5 s.
    WaitForAnswer(answer, 1.0f);
    EXPECT_FALSE(answer.rewarded);
    EXPECT_TRUE(answer.musicPlaying);
    EXPECT_FLOAT_EQ(answer.timeScale, 0.8f) << "a display that failed never froze the game";
    EXPECT_FALSE(ads().rewardedVisible());
    EXPECT_EQ(hub()->dataManager()->GetRewardedsNb(), 0);
    EXPECT_EQ(session().EventCount("rewarded_show"), 0);
    EXPECT_EQ(Calls("AdMediation", "LoadRewardedAd"), 2);

    // The further 3 s leave time for a late event of the same advert to run the callback again,
    // which would raise the count to 2.
    Seconds(3.0f);
    EXPECT_EQ(answer.called, 1) << "answered once";
}

TEST_F(AdsManagerTest, TinyRevenuesAreRolledUpAcrossRunsAndReportedTogether) {
    // A sum saved earlier for another network and country must come through the whole test
    // unchanged, which shows that each key is added up and removed by itself.
    ADataManager::SetString(KVDataManager::DUSKFEN_REVENUE, R"({"REWARDEDOtherNetworkFR":0.00002})");
    // The sum grows by 0.00004 + 0.00004 = 0.00008, which is still held back. After the restart
    // 0.00003 brings it to 0.00011, which is reported as one impression and taken out of the saved
    // data.
    mediation().revenues = {0.00004, 0.00004};
    mediation().adDuration = 0.1f;
    StartWithAnAdvertReady();
    WatchOne();
    EXPECT_DOUBLE_EQ(hub()->dataManager()->GetDuskfenRevenue().at(kRollUpKey), 0.00004);
    WatchOne();
    EXPECT_DOUBLE_EQ(hub()->dataManager()->GetDuskfenRevenue().at(kRollUpKey), 0.00008);
    EXPECT_EQ(AnalyticsSdk::Get().Count("ad_impression"), 0);

    // The restart clears the SDK's counts and settings, so the script is given again, while the
    // saved 0.00008 remains and is carried into the next run.
    RestartEngine();
    mediation().revenues = {0.00003, 0.0001};
    mediation().adDuration = 0.1f;
    StartWithAnAdvertReady();
    WatchOne();
    ASSERT_EQ(AnalyticsSdk::Get().Count("ad_impression"), 1);
    const AnalyticsEvent& event = *AnalyticsSdk::Get().Last("ad_impression");
    const std::vector<std::string> names = {"ad_platform", "ad_source", "ad_unit_name",
                                            "ad_format",   "value",     "currency"};
    ASSERT_EQ(event.parameters.size(), names.size());
    // The values below are read by index, so the order of the names is checked first.
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(event.parameters[i].name, names[i]);
    EXPECT_EQ(std::get<std::string>(event.parameters[0].value), "AppLovin");
    EXPECT_EQ(std::get<std::string>(event.parameters[1].value), "StandInNetwork");
    EXPECT_EQ(std::get<std::string>(event.parameters[2].value), config().AndroidRewarded);
    EXPECT_EQ(std::get<std::string>(event.parameters[3].value), "REWARDED");
    // The sum comes from several additions in floating point, so it is compared within a tiny
    // tolerance.
    EXPECT_NEAR(std::get<double>(event.parameters[4].value), 0.00011, 1e-12);
    EXPECT_EQ(std::get<std::string>(event.parameters[5].value), "USD");
    const std::map<std::string, double> saved = hub()->dataManager()->GetDuskfenRevenue();
    EXPECT_EQ(saved.count(kRollUpKey), 0u) << "the reported sum is removed";
    EXPECT_DOUBLE_EQ(saved.at("REWARDEDOtherNetworkFR"), 0.00002) << "other sums stay";

    // The reported sum has been removed, so this revenue starts from zero. It is large enough to
    // go out alone, and no key is left behind.
    WatchOne();  // 0.0001 alone is reported at once
    ASSERT_EQ(AnalyticsSdk::Get().Count("ad_impression"), 2);
    EXPECT_DOUBLE_EQ(std::get<double>(AnalyticsSdk::Get().Last("ad_impression")->parameters[4].value), 0.0001);
    EXPECT_EQ(hub()->dataManager()->GetDuskfenRevenue().count(kRollUpKey), 0u);
}

// The roll-up key holds the network's name as the SDK gives it, which may not be UTF-8.
TEST_F(AdsManagerTest, ATinyRevenueFromANetworkNamedInAnotherEncodingStillAnswersTheScreen) {
    // In UTF-8 the byte 0xE9 opens a three-byte sequence, but the letter after it cannot continue
    // one, so the name is not valid text. The saved key holds U+FFFD in its place, and the
    // callback must still run.
    mediation().networkName = "R\xe9seau";
    mediation().revenues = {0.00004};
    mediation().adDuration = 0.1f;
    StartWithAnAdvertReady();
    Answer answer;
    ASSERT_TRUE(Show(answer));
    WaitForAnswer(answer);
    EXPECT_TRUE(answer.rewarded);
    EXPECT_DOUBLE_EQ(hub()->dataManager()->GetDuskfenRevenue().at("REWARDEDR\uFFFDseauUS"), 0.00004)
        << "saved with the bad byte replaced";
}

TEST_F(AdsManagerTest, TheBidIsAskedForAtTheFirstLoadOnly) {
    struct Case {
        const char* name;
        bool bidSucceeds;
        const char* extraKey;
        const char* extraValue;
    };
    // Each outcome of the bid is handed to the mediation SDK under its own key, one for the
    // response and one for the error, so the load goes on whether or not the bid was won.
    const Case cases[] = {{"bid won", true, "amazon_ad_response", "standin_bid"},
                          {"no bid", false, "amazon_ad_error", "No bid"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestartEngine();
        HeaderBiddingSdk::Get().settings.bidSucceeds = c.bidSucceeds;
        mediation().adDuration = 0.1f;
        StartWithAnAdvertReady();
        EXPECT_EQ(HeaderBiddingSdk::Get().appId(), config().AmazonAndroidAppID);
        EXPECT_EQ(HeaderBiddingSdk::Get().mediationNetwork(), "APPLOVIN");
        EXPECT_TRUE(HeaderBiddingSdk::Get().useGeoLocation());
        // The lookup gives a null pointer when the parameter was not set, so it is checked before
        // its text is compared.
        const std::string* extra =
            AdMediationSdk::Get().GetRewardedAdLocalExtraParameter(config().AndroidRewarded, c.extraKey);
        ASSERT_NE(extra, nullptr);
        EXPECT_EQ(*extra, c.extraValue);

        WatchOne();
        WatchOne();
        // The load at the start and one after each of the two adverts make three loads, while the
        // bid request is still the single one from the first load.
        EXPECT_EQ(Calls("AdMediation", "LoadRewardedAd"), 3);
        EXPECT_EQ(Calls("HeaderBidding", "CreateVideoAdRequest"), 1);
        EXPECT_EQ(Calls("HeaderBidding", "LoadAd"), 1);
        const SdkCall* request = SdkLog::Get().Last("HeaderBidding", "CreateVideoAdRequest");
        EXPECT_EQ(request->detail, "320x480 " + config().AmazonAndroidRewarded);
    }

    RestartEngine();
    // The slot id is cleared after the restart and before the hub starts, so the first load
    // already finds it empty.
    config().AmazonAndroidRewarded.clear();
    StartWithAnAdvertReady();
    EXPECT_EQ(Calls("HeaderBidding", "CreateVideoAdRequest"), 0) << "no slot id: no bid";
}

TEST_F(AdsManagerTest, AFailedLoadIsTriedAgainAfterTwoSecondsOfScaledTime) {
    mediation().fill = false;
    float failedAt = -1.0f;
    StartHub();
    // The listener is added right after the start, before a frame has run, so that it hears the
    // first failure and can note its scaled time.
    AdMediationSdk::Get().rewarded.onAdLoadFailed.Add(
        [&failedAt](const std::string&, const AdError&) { failedAt = Time::time(); });
    for (int i = 0; i < 200 && failedAt < 0.0f; ++i) Frame();
    ASSERT_GE(failedAt, 0.0f);
    ASSERT_EQ(Calls("AdMediation", "LoadRewardedAd"), 1);

    Time::SetTimeScale(0.0f);
    // Frames go on running for 5 s, longer than the retry delay, but at scale 0 the delay does not
    // advance.
    Seconds(5.0f);
    EXPECT_EQ(Calls("AdMediation", "LoadRewardedAd"), 1) << "no retry while scaled time stands still";

    Time::SetTimeScale(1.0f);
    for (int i = 0; i < 200 && Calls("AdMediation", "LoadRewardedAd") == 1; ++i) Frame();
    ASSERT_EQ(Calls("AdMediation", "LoadRewardedAd"), 2);
    // The retry can only be seen at the end of a frame, so the measured delay may be off by one
    // frame of 0.02 s plus rounding.
    EXPECT_NEAR(Time::time() - failedAt, AdsManager::LOAD_RETRY_DELAY, 0.021f);

    mediation().fill = true;  // the network recovers: the retry chain ends in a ready advert
    WaitUntilReady();
}

TEST_F(AdsManagerTest, AnInterstitialOpportunityRunsItsActionAndShowsNothing) {
    StartWithAnAdvertReady();
    // The order of the two entries shows that the action runs inside the call and not in a later
    // frame.
    std::vector<std::string> order;
    const bool shown = ads().ShowInterstitial([&order] { order.emplace_back("action"); }, -1, false);
    order.emplace_back("returned");
    EXPECT_FALSE(shown);
    EXPECT_EQ(order, (std::vector<std::string>{"action", "returned"}));
    EXPECT_FALSE(ads().ShowInterstitial(nullptr, -1, false)) << "a null action is allowed";
    EXPECT_FALSE(ads().interstitialVisible());
    EXPECT_EQ(Calls("AdMediation", "ShowRewardedAd"), 0);
    EXPECT_TRUE(MusicPlaying());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(AdsManagerTest, PrivacyDisplayOpensThePageOutsideTheConsentRegion) {
    struct Case {
        const char* name;
        bool initialised;
        ConsentGeography geography;
        bool opensPage;
    };
    // The first case is scripted inside the consent region and still opens the page, because the
    // SDK has not been initialised when the player asks. Only the last case, initialised and
    // inside the region, gets the dialog.
    const Case cases[] = {{"before initialisation", false, ConsentGeography::Gdpr, true},
                          {"outside the region", true, ConsentGeography::Others, true},
                          {"inside the region", true, ConsentGeography::Gdpr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestartEngine();
        mediation().consentGeography = c.geography;
        StartHub();
        // Half a second lets the SDK finish its initialisation; the first case skips it to ask too
        // early.
        if (c.initialised) Seconds(0.5f);
        ads().DisplayGDPR();
        Frames(2);
        const std::vector<std::string> expected =
            c.opensPage ? std::vector<std::string>{AdsManager::DATA_PRIVACY_URL} : std::vector<std::string>{};
        EXPECT_EQ(Platform::openedUrls(), expected);
        // Page and dialog exclude each other: each case must show one and leave the other out.
        EXPECT_EQ(AdMediationSdk::Get().consentDialogsShown(), c.opensPage ? 0 : 1);
    }
}

TEST_F(AdsManagerTest, WithoutAnAdUnitIdNothingStartsAndTheConfigurationWarns) {
    config().AndroidRewarded.clear();
    // With 19 saved, this start is the 20th launch, the one that has an event to send. Finding no
    // event then shows that the attribution layer stayed off, not that there was nothing to
    // report.
    ADataManager::SetInt(KVDataManager::PLAYER_LAUNCH_COUNT, 19);
    StartHub();
    EXPECT_EQ(logs().Count(LogLevel::Warning, "[KV][CONFIG][Ads] not init"), 1);
    Seconds(3.0f);
    EXPECT_EQ(hub()->GetPlayerLaunchCount(), 20);
    EXPECT_EQ(Calls("AdMediation", "InitializeSdk"), 0);
    EXPECT_FALSE(ads().IsRewardedAdReady());
    Answer answer;
    EXPECT_FALSE(Show(answer));
    // The screen still gets its answer when adverts are not configured, so it cannot be left
    // waiting.
    EXPECT_TRUE(answer.called);
    EXPECT_FALSE(hub()->mmpManager()->IsInit());
    EXPECT_EQ(attributionSdk(), nullptr) << "the attribution layer never starts";
    EXPECT_EQ(Calls("Attribution", "SendEvent"), 0);
}

TEST_F(AdsManagerTest, RewardedMilestonesAtTwoFiveAndSevenDisplayedReachTheAttributionSdk) {
    mediation().adDuration = 0.1f;
    StartWithAnAdvertReady();
    // Eight adverts go one past the last milestone. The comparison of the whole list then also
    // shows that no event is sent twice or at a count in between.
    for (int i = 0; i < 8; ++i) WatchOne();
    EXPECT_EQ(hub()->dataManager()->GetRewardedsNb(), 8);
    ASSERT_NE(attributionSdk(), nullptr);
    EXPECT_EQ(attributionSdk()->events(),
              (std::vector<std::string>{"2_rewardeds_watched", "5_rewardeds_watched", "7_rewardeds_watched"}));
    EXPECT_EQ(session().EventCount("rewarded_show"), 8);
}

TEST_F(AdsManagerTest, TheMediationSdkIsGivenTheDeviceAndTheLogSwitch) {
    struct Case {
        const char* name;
        int activeLogs;
        bool verbose;
        const char* disableAllLogs;
    };
    // The value 3 keeps the SDK quiet and 4 makes it verbose. The extra parameter is a text with
    // the opposite sense: logs are disabled when verbose is off.
    const Case cases[] = {{"quiet", 3, false, "true"}, {"verbose", 4, true, "false"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestartEngine();
        // Build kind and log setting are chosen after the restart and before the hub starts, since
        // the SDK is given its log switch during the start.
        UseTestBuild();
        config().activeLogs = static_cast<KVConfig::KVLogCategories>(c.activeLogs);
        StartHub();
        AdMediationSdk& sdk = AdMediationSdk::Get();
        EXPECT_EQ(sdk.userId(), Platform::deviceUniqueIdentifier());
        EXPECT_EQ(sdk.verboseLogging(), c.verbose);
        EXPECT_EQ(sdk.extraParameters().at("disable_all_logs"), c.disableAllLogs);
        EXPECT_EQ(Calls("AdMediation", "InitializeSdk"), 1);
    }
}

// The parameter is the number of the launch being played.
class AttributionStartTest : public kvtest::ServicesTest, public ::testing::WithParamInterface<int> {};

// The ad SDK's initialisation starts the attribution layer, which sends the 20th launch's event.
TEST_P(AttributionStartTest, TheAdSdkStartsTheAttributionLayer) {
    const int launch = GetParam();
    // The hub adds one to the saved count when it starts, so the number before the wanted launch
    // is stored: 19 for the 20th.
    ADataManager::SetInt(KVDataManager::PLAYER_LAUNCH_COUNT, launch - 1);
    KVManager* services = StartHub();
    // One frame is too short for the ad SDK to finish initialising, so the attribution layer must
    // still be off here.
    Frame();
    EXPECT_FALSE(services->mmpManager()->IsInit());
    // The event is marked as sent although no SDK received it, so it is not sent later either: the
    // expected list below does not contain it.
    services->dataManager()->IncrementLevelPlayed(3, true);  // before the attribution SDK: dropped
    EXPECT_TRUE(services->dataManager()->IsMmpEventSent("3_level_reached"));

    Seconds(1.0f);
    EXPECT_TRUE(services->mmpManager()->IsInit());
    AttributionClient* sdk = attributionSdk();
    ASSERT_NE(sdk, nullptr);
    EXPECT_EQ(sdk->apiKey(), "SAMPLEATTRIBUTIONKEY000000000000");
    EXPECT_EQ(sdk->customerUserId(), Platform::deviceUniqueIdentifier());
    EXPECT_EQ(sdk->connects(), 1);
    const std::vector<std::string> expected =
        launch == 20 ? std::vector<std::string>{"20_game_launch"} : std::vector<std::string>{};
    EXPECT_EQ(sdk->events(), expected);

    // A second Init and a pause with its resume are both moments at which the layer could connect
    // again; the instance and the connection must stay single.
    services->mmpManager()->tenjinManager->Init();
    engine().SetApplicationPaused(true);
    engine().SetApplicationPaused(false);
    EXPECT_EQ(SdkLog::Get().Count("Attribution", "GetInstance"), 1) << "the SDK starts once per run";
    EXPECT_EQ(sdk->connects(), 1);
}

// The launches just before and just after the 20th show that the event belongs to that number
// alone.
INSTANTIATE_TEST_SUITE_P(Launches, AttributionStartTest, ::testing::Values(19, 20, 21));

}  // namespace
