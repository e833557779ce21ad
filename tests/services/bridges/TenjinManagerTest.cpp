/*
 * Starts the services hub with an attribution SDK whose deep link the tests choose, and follows
 * that link into tenjinData and on into the session upload. The last two tests cover milestones
 * and consent that arrive before the SDK exists. SDK settings and the API root are set before
 * StartHub, then frames are stepped by hand. Pausing the application triggers the upload, which is
 * read back from a local server.
 */
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/net/Http.h"
#include "engine/sdk/AdMediation.h"
#include "engine/sdk/Attribution.h"
#include "engine/sdk/WorkerCallbacks.h"
#include "services/analytics/RequestManager.h"
#include "services/bridges/MmpManager.h"
#include "services/bridges/TenjinManager.h"
#include "services/data/KVDataManager.h"
#include "support/LocalServer.h"
#include "support/ServicesTest.h"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

class TenjinManagerTest : public kvtest::ServicesTest {
protected:
    TenjinManager& tenjin() { return *hub()->mmpManager()->tenjinManager; }
    /// Runs frames until the ad-mediation SDK has started the attribution layer and the deep link came.
    void WaitForTheDeepLink() {
        // At the default 0.02 s a frame this waits at most 4 s of engine time, so a link that
        // never comes fails the check below instead of hanging.
        for (int i = 0; i < 200 && !tenjin().tenjinData->is_init; ++i) Frame();
        ASSERT_TRUE(tenjin().tenjinData->is_init);
    }
};

TEST_F(TenjinManagerTest, DeepLinkFlagsAreTrueOnlyForTrueInAnyCase) {
    const std::pair<const char*, bool> cases[] = {{"TRUE", true}, {"true", true}, {"True", true},
                                                  {"1", false},   {"yes", false}, {"", false}};
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        // Without the restart, is_init would still be true from the previous text and the wait
        // would end at once on old data.
        RestartEngine();
        AttributionSdk::Get().settings.deepLinkData = {{"clicked_tenjin_link", text},
                                                       {"is_first_session", text}};
        StartHub();
        WaitForTheDeepLink();
        EXPECT_EQ(tenjin().tenjinData->clicked_tenjin_link, expected);
        EXPECT_EQ(tenjin().tenjinData->is_first_session, expected);
        EXPECT_FALSE(tenjin().tenjinData->ad_network) << "an absent key stays unset";
    }
}

// The SDK may deliver the deep link on a thread of its own: it is written only in a frame, on the main
// thread, never while the SDK's thread runs.
TEST_F(TenjinManagerTest, ADeepLinkFromAnotherThreadIsAppliedOnTheMainThread) {
    AttributionSdk::Get().settings.deepLinkOnWorkerThread = true;
    AttributionSdk::Get().settings.deepLinkData = {{"campaign_name", "spring"}};
    StartHub();
    const AnalyticsManager::TenjinData& data = *tenjin().tenjinData;
    for (int i = 0; i < 200 && !data.is_init; ++i) {
        Frame();
        // Reading is_init on both sides of Join tells who wrote it. If the SDK's thread did,
        // applied could be false here and is_init true after Join. A callback that is only queued
        // leaves it unchanged until a later Frame.
        const bool applied = data.is_init;
        WorkerCallbacks::Current().Join();
        ASSERT_EQ(data.is_init, applied) << "written by the SDK's thread";
    }
    ASSERT_TRUE(data.is_init);
    EXPECT_EQ(data.campaign_name, "spring");
}

TEST_F(TenjinManagerTest, TheUploadCarriesTheDeepLinkData) {
    kvtest::LocalServer server;
    RequestManager::SetApiRoot(server.root());
    // Known, unrelated and absent keys are mixed. The unrelated one must not reach the upload; an
    // absent text such as campaign_name becomes null, while the absent is_first_session becomes
    // false.
    AttributionSdk::Get().settings.deepLinkData = {{"advertising_id", "ad-1"},      {"ad_network", "network"},
                                                   {"campaign_id", "c-7"},          {"referrer", "ref"},
                                                   {"clicked_tenjin_link", "TRUE"}, {"unrelated", "x"}};
    StartHub();
    WaitForTheDeepLink();
    Application::SetPaused(true);
    ASSERT_TRUE(HttpModule::Current().WaitIdle(5.0f));
    const std::vector<std::string> posts = server.Posts("/v6/analytics/session");
    ASSERT_EQ(posts.size(), 1u);
    // ordered_json compares members in their stored order, so this pins the sequence of the fields
    // as well as their values.
    EXPECT_EQ(Json::parse(posts[0])["session"]["tenjin"], Json::parse(R"({
        "is_init": true, "advertising_id": "ad-1", "ad_network": "network", "campaign_id": "c-7",
        "campaign_name": null, "site_id": null, "referrer": "ref", "deferred_deeplink_url": null,
        "clicked_tenjin_link": true, "is_first_session": false})"));
}

// A referrer that is not UTF-8 must not keep the session from being sent and closed at the pause.
TEST_F(TenjinManagerTest, AReferrerThatIsNotUtf8IsUploadedWithTheBadByteReplaced) {
    kvtest::LocalServer server;
    RequestManager::SetApiRoot(server.root());
    // 0xE9 opens a three-byte UTF-8 sequence, but the text ends there, so a strict JSON dump would
    // throw on it.
    AttributionSdk::Get().settings.deepLinkData = {{"referrer", "caf\xe9"}};
    StartHub();
    WaitForTheDeepLink();
    Application::SetPaused(true);
    // Checked before WaitIdle, because the pause itself clears the session without waiting for the
    // server's answer.
    EXPECT_EQ(hub()->analyticsManager()->GetSessionJson(), "null") << "the session is cleared";
    ASSERT_TRUE(HttpModule::Current().WaitIdle(5.0f));
    const std::vector<std::string> posts = server.Posts("/v6/analytics/session");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(Json::parse(posts[0])["session"]["tenjin"]["referrer"], "caf\uFFFD");
}

TEST_F(TenjinManagerTest, MilestonesBeforeTheAdSdkStartsAreDroppedButFlagged) {
    // Three frames cover 0.06 s of this 5 s latency, so the win below finds no SDK; the later 5.5
    // s go past it.
    AdMediationSdk::Get().settings.initLatency = 5.0f;
    StartHub();
    Frames(3);
    hub()->dataManager()->IncrementLevelPlayed(3, true);
    EXPECT_TRUE(hub()->dataManager()->IsMmpEventSent("3_level_reached"));
    EXPECT_EQ(attributionEvents(), std::vector<std::string>{"3_level_reached"}) << "fanned out";
    EXPECT_EQ(attributionSdk(), nullptr) << "dropped: no SDK instance yet";

    Seconds(5.5f);
    ASSERT_NE(attributionSdk(), nullptr);
    EXPECT_TRUE(attributionSdk()->events().empty());
    // The flag stored by the first win blocks this one, so a dropped milestone is not made up once
    // the SDK runs.
    hub()->dataManager()->IncrementLevelPlayed(3, true);
    EXPECT_TRUE(attributionSdk()->events().empty()) << "sent once per installation";
}

TEST_F(TenjinManagerTest, ConsentOptsInAndOutAndARefusalBeforeTheSdkRunsIsKept) {
    StartHub();
    Frame();
    hub()->mmpManager()->SetConsent(false);  // no SDK yet: applied when it starts
    WaitForTheDeepLink();
    ASSERT_NE(attributionSdk(), nullptr);
    EXPECT_TRUE(attributionSdk()->optedOut());
    hub()->mmpManager()->SetConsent(true);
    EXPECT_FALSE(attributionSdk()->optedOut());
    hub()->mmpManager()->SetConsent(false);
    EXPECT_TRUE(attributionSdk()->optedOut());
    hub()->mmpManager()->SetConsent(true);
    EXPECT_FALSE(attributionSdk()->optedOut());
}

}  // namespace
