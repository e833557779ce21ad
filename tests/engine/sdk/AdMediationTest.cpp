#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Time.h"
#include "engine/sdk/AdMediation.h"
#include "engine/sdk/AdPresenter.h"
#include "engine/sdk/SdkLog.h"
#include "engine/sdk/SdkSettings.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

constexpr const char* kUnit = "rewarded-unit";

/// Records every callback of the mediation stand-in with the frame it came in.
class AdMediationTest : public kvtest::EngineTest {
protected:
    struct Seen {
        std::string what;
        int frame;
    };
    std::vector<Seen> seen;
    // Written by the revenue handler, so it stays at its defaults until an advert pays. lastError
    // is likewise written by the two failure handlers and keeps its value through later successes.
    AdInfo lastInfo;
    AdError lastError;

    void SetUp() override {
        EngineTest::SetUp();
        auto& ads = AdMediationSdk::Get();
        // The handlers copy note, because this local is gone once SetUp returns while they stay
        // subscribed. The copy carries the fixture pointer, through which it reaches seen.
        auto note = [this](std::string what) { seen.push_back({std::move(what), Time::frameCount()}); };
        ads.onSdkInitialized.Add([note](const AdSdkConfiguration&) { note("initialized"); });
        auto& r = ads.rewarded;
        r.onAdLoaded.Add([=](const std::string&, const AdInfo&) { note("loaded"); });
        r.onAdLoadFailed.Add([=, this](const std::string&, const AdError& e) {
            lastError = e;
            note("load failed");
        });
        r.onAdDisplayed.Add([=](const std::string&, const AdInfo&) { note("displayed"); });
        r.onAdDisplayFailed.Add([=, this](const std::string&, const AdError& e, const AdInfo&) {
            lastError = e;
            note("display failed");
        });
        r.onAdClicked.Add([=](const std::string&, const AdInfo&) { note("clicked"); });
        r.onAdRevenuePaid.Add([=, this](const std::string&, const AdInfo& info) {
            lastInfo = info;
            note("revenue");
        });
        r.onAdReceivedReward.Add([=](const std::string&, const AdReward&, const AdInfo&) { note("reward"); });
        r.onAdHidden.Add([=](const std::string&, const AdInfo&) { note("hidden"); });
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const Seen& s : seen) out.push_back(s.what);
        return out;
    }
    // Gives the first arrival of that name, or null when there was none. The pointer reaches into
    // seen and is good until seen is cleared or grows.
    const Seen* Find(const std::string& what) const {
        for (const Seen& s : seen)
            if (s.what == what) return &s;
        return nullptr;
    }
    // Waits out both latencies and then empties seen, so that Names() starts at whatever the show
    // brings. The ASSERT ends just this helper, not the test that called it.
    void InitAndLoad() {
        AdMediationSdk::Get().InitializeSdk();
        Seconds(0.3f);
        AdMediationSdk::Get().LoadRewardedAd(kUnit);
        Seconds(1.1f);
        ASSERT_TRUE(AdMediationSdk::Get().IsRewardedAdReady(kUnit));
        seen.clear();
    }
};

TEST_F(AdMediationTest, RewardedFlowEachStepOnALaterFrame) {
    auto& ads = AdMediationSdk::Get();
    ads.settings.revenue = 0.0123;
    ads.settings.adDuration = 1.0f;
    EXPECT_EQ(ads.GetSdkConfiguration().consentGeography, ConsentGeography::Unknown);

    ads.InitializeSdk();
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(ads.IsInitialized());
    Seconds(0.2f);
    ASSERT_TRUE(ads.IsInitialized());
    EXPECT_EQ(ads.GetSdkConfiguration().countryCode, "US");
    EXPECT_EQ(ads.GetSdkConfiguration().consentGeography, ConsentGeography::Others);

    // A frame number taken before the call proves that the callback came on a later frame and not
    // from inside the call.
    int loadFrame = Time::frameCount();
    ads.LoadRewardedAd(kUnit);
    EXPECT_FALSE(ads.IsRewardedAdReady(kUnit));
    Seconds(1.0f);
    ASSERT_TRUE(ads.IsRewardedAdReady(kUnit));
    EXPECT_GT(Find("loaded")->frame, loadFrame);

    Time::SetTimeScale(0.0f);  // the game freezes itself while an advert shows; the advert goes on
    int showFrame = Time::frameCount();
    ads.ShowRewardedAd(kUnit);
    EXPECT_FALSE(ads.IsRewardedAdReady(kUnit));
    EXPECT_EQ(Names(), (std::vector<std::string>{"initialized", "loaded"}));
    Seconds(0.5f);
    EXPECT_TRUE(ads.showing());
    // With 0.6 s left of a 1.0 s advert, about 0.4 s of the 0.5 s waited has counted; the other
    // 0.1 s or so goes by before the advert's own time starts.
    EXPECT_NEAR(ads.secondsLeft(), 0.6f, 0.05f);
    Seconds(1.0f);
    EXPECT_FALSE(ads.showing());

    EXPECT_EQ(Names(), (std::vector<std::string>{"initialized", "loaded", "displayed", "revenue", "reward",
                                                 "hidden"}));
    int previous = showFrame;
    for (const char* step : {"displayed", "revenue", "reward", "hidden"}) {
        EXPECT_GT(Find(step)->frame, previous) << step;
        previous = Find(step)->frame;
    }
    EXPECT_DOUBLE_EQ(lastInfo.revenue, 0.0123);
    EXPECT_EQ(lastInfo.adUnitIdentifier, kUnit);
    EXPECT_EQ(lastInfo.adFormat, "REWARDED");
    EXPECT_EQ(lastInfo.networkName, "StandInNetwork");

    // The unit is idle again: the next load works.
    ads.LoadRewardedAd(kUnit);
    Seconds(1.0f);
    EXPECT_TRUE(ads.IsRewardedAdReady(kUnit));
    EXPECT_EQ(SdkLog::Get().Count("AdMediation", "LoadRewardedAd"), 2);
    EXPECT_EQ(SdkLog::Get().Count("AdMediation", "ShowRewardedAd"), 1);
}

TEST_F(AdMediationTest, LoadFailureReportsTheScriptedError) {
    auto& ads = AdMediationSdk::Get();
    ads.LoadRewardedAd(kUnit);  // before initialisation
    // One frame is enough: without an initialised SDK the load fails without the wait that the
    // loads further down are given.
    Frame();
    EXPECT_EQ(Names(), std::vector<std::string>{"load failed"});
    EXPECT_EQ(lastError.message, "SDK not initialized");

    ads.InitializeSdk();
    Seconds(0.2f);
    seen.clear();
    ads.settings.fill = false;
    // The scripted error must reach the handler unchanged. Fill is looked at again for the next
    // load, so turning it back on further down needs no restart.
    ads.settings.loadError = AdError{204, "No Fill"};
    ads.LoadRewardedAd(kUnit);
    Seconds(1.0f);
    EXPECT_EQ(Names(), std::vector<std::string>{"load failed"});
    EXPECT_EQ(lastError.code, 204);
    EXPECT_FALSE(ads.IsRewardedAdReady(kUnit));

    ads.settings.fill = true;  // a retry may succeed
    ads.LoadRewardedAd(kUnit);
    Seconds(1.0f);
    EXPECT_TRUE(ads.IsRewardedAdReady(kUnit));
}

// A settings file can script a network that recovers: the first loads fail, then adverts fill.
TEST_F(AdMediationTest, ScriptedLoadFailuresComeFirstThenTheFill) {
    SdkSettings settings;
    std::string error;
    ASSERT_TRUE(SdkSettingsFromJson(nlohmann::json::parse(R"({"adMediation": {"loadFailures": 2}})"), settings,
                                    error))
        << error;
    ApplySdkSettings(settings);
    auto& ads = AdMediationSdk::Get();
    ads.InitializeSdk();
    Seconds(0.2f);
    seen.clear();
    // loadFailures is 2, so loads one and two fail and the third fills, although fill itself was
    // not touched.
    for (const char* expected : {"load failed", "load failed", "loaded"}) {
        ads.LoadRewardedAd(kUnit);
        Seconds(1.0f);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back().what, expected);
    }
    // A successful load leaves lastError alone, so this is still the second failure; 204 is the
    // code used when the JSON names no loadError.
    EXPECT_EQ(lastError.code, 204);
    EXPECT_TRUE(ads.IsRewardedAdReady(kUnit));
}

TEST_F(AdMediationTest, DisplayFailures) {
    struct Case {
        const char* name;
        bool ready;
        bool displayFails;
        int code;
    };
    const Case cases[] = {
        {"nothing ready", false, false, -24},
        {"scripted failure", true, true, -23},
    };
    auto& ads = AdMediationSdk::Get();
    ads.InitializeSdk();
    Seconds(0.2f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.ready) {
            ads.LoadRewardedAd(kUnit);
            Seconds(1.0f);
        }
        seen.clear();
        ads.settings.displayFails = c.displayFails;
        int frame = Time::frameCount();
        ads.ShowRewardedAd(kUnit);
        EXPECT_TRUE(seen.empty());
        Seconds(0.2f);
        ASSERT_EQ(Names(), std::vector<std::string>{"display failed"});
        EXPECT_GT(seen[0].frame, frame);
        EXPECT_EQ(lastError.code, c.code);
        EXPECT_FALSE(ads.showing());
        // A failed display uses up the loaded advert as well, so another load is needed before the
        // next show.
        EXPECT_FALSE(ads.IsRewardedAdReady(kUnit));
    }
}

TEST_F(AdMediationTest, ClosingEarlyEarnsNoRewardAndClicksAreReported) {
    InitAndLoad();
    auto& ads = AdMediationSdk::Get();
    // Without autoClose the advert stays up until FinishAd is called, whose argument says whether
    // the reward was earned.
    ads.settings.autoClose = false;
    ads.settings.clicked = true;
    ads.ShowRewardedAd(kUnit);
    Seconds(10.0f);
    EXPECT_TRUE(ads.showing());  // waits for its close button
    ads.FinishAd(false);
    Frames(3);
    EXPECT_EQ(Names(), (std::vector<std::string>{"displayed", "revenue", "clicked", "hidden"}));
}

// A presenter on screen keeps the advert until it is closed, whatever autoClose says, and hears when
// it leaves the screen.
TEST_F(AdMediationTest, APresenterShowsTheAdvertUntilItClosesIt) {
    struct Presenter : AdPresenter {
        int shown = 0, hidden = 0;
        float seconds = 0.0f;
        void AdShown(const AdInfo&, float s) override {
            ++shown;
            seconds = s;
        }
        void AdHidden(const AdInfo&) override { ++hidden; }
    };
    struct Case {
        bool rewarded;
        std::vector<std::string> names;
    };
    for (const Case& c : {Case{false, {"displayed", "revenue", "hidden"}},
                          Case{true, {"displayed", "revenue", "reward", "hidden"}}}) {
        SCOPED_TRACE(c.rewarded);
        // The second pass runs in the same engine, so it relies on the first advert having closed
        // and left the unit free to load.
        InitAndLoad();
        auto& ads = AdMediationSdk::Get();
        Presenter presenter;
        ads.SetPresenter(&presenter);
        ads.settings.autoClose = true;
        ads.settings.adDuration = 2.0f;
        ads.ShowRewardedAd(kUnit);
        Seconds(5.0f);
        EXPECT_TRUE(ads.showing());
        EXPECT_EQ(presenter.shown, 1);
        EXPECT_FLOAT_EQ(presenter.seconds, 2.0f);
        // The 2 s advert has been up for well over its duration; the time left stops at 0 and does
        // not go negative, so it can be compared exactly.
        EXPECT_EQ(ads.secondsLeft(), 0.0f);
        ads.FinishAd(c.rewarded);
        Frames(3);
        EXPECT_FALSE(ads.showing());
        EXPECT_EQ(presenter.hidden, 1);
        EXPECT_EQ(Names(), c.names);
        // The SDK was given a pointer to this local, which dies at the end of the pass, so the
        // pointer has to be taken back first.
        ads.SetPresenter(nullptr);
    }
}

TEST_F(AdMediationTest, RevenuesComeInTheScriptedOrder) {
    InitAndLoad();
    auto& ads = AdMediationSdk::Get();
    // The list is spent from the front, one value for each show, and once it is used up the single
    // revenue value takes over. Three shows therefore pay 0.00004, 0.00003 and 0.5.
    ads.settings.revenues = {0.00004, 0.00003};
    ads.settings.revenue = 0.5;
    ads.settings.adDuration = 0.1f;
    std::vector<double> paid;
    ads.rewarded.onAdRevenuePaid.Add([&](const std::string&, const AdInfo& i) { paid.push_back(i.revenue); });
    // Loads again as soon as an advert hides, so the next show finds one ready; the 1.5 s wait
    // covers the 0.1 s advert and the reload.
    ads.rewarded.onAdHidden.Add([&](const std::string& unit, const AdInfo&) { ads.LoadRewardedAd(unit); });
    for (int i = 0; i < 3; ++i) {
        ads.ShowRewardedAd(kUnit);
        Seconds(1.5f);
    }
    EXPECT_EQ(paid, (std::vector<double>{0.00004, 0.00003, 0.5}));
}

TEST_F(AdMediationTest, ConsentDialogDebuggerAndParametersAreRecorded) {
    auto& ads = AdMediationSdk::Get();
    ads.SetUserId("device-key");
    ads.SetVerboseLogging(false);
    ads.SetExtraParameter("disable_all_logs", "true");
    ads.SetRewardedAdLocalExtraParameter(kUnit, "amazon_ad_response", "bid");
    EXPECT_EQ(ads.userId(), "device-key");
    EXPECT_EQ(ads.extraParameters().at("disable_all_logs"), "true");
    ASSERT_NE(ads.GetRewardedAdLocalExtraParameter(kUnit, "amazon_ad_response"), nullptr);
    EXPECT_EQ(*ads.GetRewardedAdLocalExtraParameter(kUnit, "amazon_ad_response"), "bid");

    int completions = 0;
    // Starts as true so that a false afterwards proves that the callback ran with an empty
    // optional, which stands for success.
    bool hadError = true;
    ads.ShowCmpForExistingUser([&](const std::optional<AdError>& e) {
        ++completions;
        hadError = e.has_value();
    });
    EXPECT_EQ(completions, 0);
    Frame();
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(hadError);
    ads.ShowMediationDebugger();
    EXPECT_EQ(ads.consentDialogsShown(), 1);
    EXPECT_EQ(ads.debuggersShown(), 1);
    const SdkCall* call = SdkLog::Get().Last("AdMediation", "SetExtraParameter");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->detail, "disable_all_logs=true");
}

}  // namespace
