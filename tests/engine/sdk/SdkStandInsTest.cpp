#include <atomic>
#include <map>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Time.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "engine/sdk/Attribution.h"
#include "engine/sdk/Haptics.h"
#include "engine/sdk/HeaderBidding.h"
#include "engine/sdk/SdkLog.h"
#include "engine/sdk/SdkSettings.h"
#include "engine/sdk/Social.h"
#include "engine/sdk/WorkerCallbacks.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class SdkStandInsTest : public kvtest::EngineTest {};

TEST_F(SdkStandInsTest, HeaderBiddingAnswersWithTheScriptedBidOrError) {
    struct Case {
        bool initialise;
        bool succeeds;
        std::string expected;
    };
    const Case cases[] = {
        {true, true, "bid:winning"},
        {true, false, "error:No bid"},
        {false, true, "error:SDK not initialized"},
    };
    for (const Case& c : cases) {
        // Without a fresh engine the third case would still find the SDK initialised by an earlier
        // one and get a bid instead of its error. hb is fetched after the restart so that it
        // refers to the new engine's SDK.
        RestartEngine();
        auto& hb = HeaderBiddingSdk::Get();
        if (c.initialise) hb.Initialize("app-id");
        hb.settings.bidSucceeds = c.succeeds;
        hb.settings.bidResponse = "winning";
        std::vector<std::string> got;
        auto request = hb.CreateVideoAdRequest(320, 480, "slot");
        request->onSuccess.Add([&](const BidResponse& r) { got.push_back("bid:" + r.text); });
        request->onFailure.Add([&](const AdError& e) { got.push_back("error:" + e.message); });
        request->LoadAd();
        request.reset();  // the SDK keeps it until it answers
        EXPECT_TRUE(got.empty());
        Seconds(0.3f);
        EXPECT_EQ(got, std::vector<std::string>{c.expected});
    }
}

TEST_F(SdkStandInsTest, AnalyticsKeepsParameterOrderAndDropsInvalidNames) {
    auto& a = AnalyticsSdk::Get();
    a.LogEvent("ad_impression",
               {{"ad_platform", "AppLovin"}, {"value", 0.00011}, {"count", 3}, {"currency", "USD"}});
    a.LogEvent("kv_level_finished");
    a.LogEvent("2_rewardeds_watched");  // must start with a letter
    a.LogEvent(std::string(41, 'a'));   // too long
    a.LogEvent("has space");
    a.LogEvent("ok_name", {{"bad-name", 1}});
    // Six calls, two kept: the bad parameter name in the last one costs the whole event, not just
    // that parameter. The four refused calls each warn, yet the SDK log counts all six, because it
    // notes calls and not outcomes.
    ASSERT_EQ(a.events().size(), 2u);
    const AnalyticsEvent* e = a.Last("ad_impression");
    ASSERT_NE(e, nullptr);
    std::vector<std::string> names;
    for (const auto& p : e->parameters) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"ad_platform", "value", "count", "currency"}));
    EXPECT_DOUBLE_EQ(std::get<double>(e->parameters[1].value), 0.00011);
    // The plain literal 3 is stored as int64_t and 0.00011 as double; std::get throws if the
    // variant holds another type.
    EXPECT_EQ(std::get<int64_t>(e->parameters[2].value), 3);
    EXPECT_EQ(logs().Count(LogLevel::Warning, "Analytics"), 4);
    EXPECT_EQ(SdkLog::Get().Count("Analytics", "LogEvent"), 6);
}

TEST_F(SdkStandInsTest, AnalyticsDependencyCheckAndCollectionSwitch) {
    auto& a = AnalyticsSdk::Get();
    a.settings.collectionEnabledAtStart = false;
    a.settings.dependencyStatus = DependencyStatus::UnavailableMissing;
    a.LogEvent("early");
    std::vector<DependencyStatus> statuses;
    a.CheckAndFixDependenciesAsync([&](DependencyStatus s) {
        statuses.push_back(s);
        a.SetAnalyticsCollectionEnabled(true);
    });
    EXPECT_TRUE(statuses.empty());
    Seconds(0.3f);
    EXPECT_EQ(statuses, std::vector<DependencyStatus>{DependencyStatus::UnavailableMissing});
    a.LogEvent("late");
    // An event logged while collection is off is still recorded, but marked as not collected, and
    // switching collection on later does not change that mark.
    EXPECT_FALSE(a.Last("early")->collected);
    EXPECT_TRUE(a.Last("late")->collected);
}

TEST_F(SdkStandInsTest, AttributionDeepLinkEventsOptOutAndRevenue) {
    auto& sdk = AttributionSdk::Get();
    sdk.settings.deepLinkData = {{"ad_network", "net"}, {"clicked_link", "TRUE"}};
    auto client = sdk.GetInstance("KEY");
    EXPECT_EQ(sdk.GetInstance("KEY"), client);
    client->SetCustomerUserId("device-key");
    client->Connect();
    std::map<std::string, std::string> data;
    client->GetDeeplink([&](const std::map<std::string, std::string>& d) { data = d; });
    EXPECT_TRUE(data.empty());
    Seconds(0.5f);
    EXPECT_EQ(data.at("ad_network"), "net");
    EXPECT_EQ(data.at("clicked_link"), "TRUE");

    client->SendEvent("2_level_reached");
    client->OptOut();
    client->SendEvent("dropped");
    client->OptIn();
    // Opting in again does not bring back "dropped": it was discarded and not queued, though the
    // SDK log counts it among the three SendEvent calls.
    client->SendEvent("20_game_launch");
    EXPECT_EQ(client->events(), (std::vector<std::string>{"2_level_reached", "20_game_launch"}));
    EXPECT_EQ(client->customerUserId(), "device-key");
    EXPECT_EQ(client->connects(), 1);

    client->SubscribeAdMediationImpressions();
    AdInfo info;
    info.revenue = 0.25;
    // Raises the mediation event by hand, with no advert shown, to prove that the subscription
    // alone carries the revenue across.
    AdMediationSdk::Get().rewarded.onAdRevenuePaid("unit", info);
    ASSERT_EQ(client->revenues().size(), 1u);
    EXPECT_DOUBLE_EQ(client->revenues()[0].revenue, 0.25);
    EXPECT_EQ(SdkLog::Get().Count("Attribution", "SendEvent"), 3);
}

// With the worker-thread settings on, the two callbacks that a real SDK may deliver off the main thread
// come from a thread of their own, once their time has come; the others stay on the main thread.
TEST_F(SdkStandInsTest, DeepLinkAndDependencyCheckCanArriveOnAWorkerThread) {
    const struct {
        bool onWorker;
    } cases[] = {{true}, {false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.onWorker ? "worker thread" : "main thread");
        RestartEngine();
        AttributionSdk::Get().settings.deepLinkOnWorkerThread = c.onWorker;
        AnalyticsSdk::Get().settings.dependencyCheckOnWorkerThread = c.onWorker;
        const std::thread::id mainThread = std::this_thread::get_id();
        // Atomic because the callbacks may count from threads other than this one. The thread ids
        // are plain variables: they are read after Join, which makes the workers' writes visible
        // here.
        std::atomic<int> calls{0};
        std::thread::id deepLinkThread, dependencyThread;
        AttributionSdk::Get().GetInstance("KEY")->GetDeeplink([&](const std::map<std::string, std::string>& d) {
            deepLinkThread = std::this_thread::get_id();
            EXPECT_EQ(d.at("ad_network"), "organic");
            ++calls;
        });
        AnalyticsSdk::Get().CheckAndFixDependenciesAsync([&](DependencyStatus status) {
            dependencyThread = std::this_thread::get_id();
            EXPECT_EQ(status, DependencyStatus::Available);
            ++calls;
        });
        Seconds(0.2f);
        // Joining before the check means that a worker started too early would have finished and
        // been counted, rather than slipping past the 0.
        WorkerCallbacks::Current().Join();
        EXPECT_EQ(calls, 0) << "not before their latency";
        Seconds(0.4f);
        // 0.2 s plus 0.4 s is past both latencies. The join also keeps the locals captured by
        // reference alive until the callbacks are done.
        WorkerCallbacks::Current().Join();
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(deepLinkThread != mainThread, c.onWorker);
        EXPECT_EQ(dependencyThread != mainThread, c.onWorker);
    }
}

TEST_F(SdkStandInsTest, SocialInitialisesLaterAndReportsHiding) {
    auto& s = SocialSdk::Get();
    std::vector<std::string> got;
    s.Init([&] { got.push_back(s.IsInitialized() ? "init ok" : "init failed"); },
           [&](bool shown) { got.push_back(shown ? "shown" : "hidden"); });
    EXPECT_TRUE(got.empty());
    Seconds(0.2f);
    s.ActivateApp();
    s.SimulateHide(false);
    // The flag tells whether the app is shown, so false arrives as "hidden"; both reports wait for
    // the next frame and keep their order.
    s.SimulateHide(true);
    EXPECT_EQ(got, std::vector<std::string>{"init ok"});
    Frame();
    EXPECT_EQ(got, (std::vector<std::string>{"init ok", "hidden", "shown"}));
    EXPECT_EQ(s.activations(), 1);

    RestartEngine();
    SocialSdk::Get().settings.initSucceeds = false;
    // Starts as true, so a false shows that the callback ran even though initialising failed.
    bool initialised = true;
    SocialSdk::Get().Init([&] { initialised = SocialSdk::Get().IsInitialized(); }, nullptr);
    Seconds(0.2f);
    EXPECT_FALSE(initialised);
}

TEST_F(SdkStandInsTest, HapticsPlaysPresetsByNumber) {
    auto& h = Haptics::Get();
    // 8 and 4 are preset numbers, while 9 and -1 lie outside the range and each end in a warning
    // without a pulse.
    h.Play(8);
    h.Play(4);
    h.Play(9);
    h.Play(-1);
    ASSERT_EQ(h.pulses().size(), 2u);
    EXPECT_EQ(h.pulses()[0].preset, HapticPreset::SoftImpact);
    EXPECT_EQ(h.Count(HapticPreset::LightImpact), 1);
    EXPECT_EQ(logs().Count(LogLevel::Warning, "Haptics"), 2);
    h.supported = false;
    h.Play(5);
    EXPECT_EQ(h.pulses().size(), 2u);
}

TEST_F(SdkStandInsTest, SettingsRecordFromJson) {
    SdkSettings s;
    std::string error;
    auto json = nlohmann::json::parse(R"({
        "adMediation": {"fill": false, "revenues": [0.1, 0.2], "loadError": {"code": 3, "message": "x"},
                        "consentGeography": 1},
        "attribution": {"deepLinkData": {"site_id": "s"}, "deepLinkOnWorkerThread": true},
        "analytics": {"dependencyCheckOnWorkerThread": true},
        "hapticsSupported": false})");
    ASSERT_TRUE(SdkSettingsFromJson(json, s, error)) << error;
    EXPECT_FALSE(s.adMediation.fill);
    EXPECT_EQ(s.adMediation.revenues, (std::vector<double>{0.1, 0.2}));
    EXPECT_EQ(s.adMediation.loadError.code, 3);
    EXPECT_EQ(s.adMediation.consentGeography, ConsentGeography::Gdpr);
    // Settings missing from the JSON keep their defaults, which are taken from a fresh record so
    // that the number is not repeated here.
    EXPECT_FLOAT_EQ(s.adMediation.loadLatency, AdMediationSettings{}.loadLatency);
    EXPECT_EQ(s.attribution.deepLinkData.at("site_id"), "s");
    EXPECT_TRUE(s.attribution.deepLinkOnWorkerThread);
    EXPECT_TRUE(s.analytics.dependencyCheckOnWorkerThread);
    EXPECT_FALSE(s.hapticsSupported);

    // Three grounds for refusal: an unknown key inside a section, an unknown section, and a value
    // of the wrong type.
    for (const char* bad :
         {R"({"adMediation": {"fil": true}})", R"({"ads": {}})", R"({"social": {"initLatency": "x"}})"}) {
        SdkSettings t;
        EXPECT_FALSE(SdkSettingsFromJson(nlohmann::json::parse(bad), t, error)) << bad;
        EXPECT_TRUE(t.adMediation.fill);
    }

    ApplySdkSettings(s);
    EXPECT_FALSE(AdMediationSdk::Get().settings.fill);
    EXPECT_FALSE(Haptics::Get().supported);
}

}  // namespace
