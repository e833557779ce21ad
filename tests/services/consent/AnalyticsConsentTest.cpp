/*
 * Follows a player's analytics choice through the hub to the analytics SDK, the attribution SDK
 * and the session uploads. The choice comes either from a flag saved before StartHub or from
 * clicks on the consent screen. Games are then started and finished around pauses, and the
 * requests that reached the local server show what was let through.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/net/Http.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "engine/sdk/Attribution.h"
#include "engine/sdk/SdkLog.h"
#include "engine/ui/Selectable.h"
#include "game/foundation/ADataManager.h"
#include "services/analytics/RequestManager.h"
#include "services/consent/GdprManager.h"
#include "services/data/KVDataManager.h"
#include "support/LocalServer.h"
#include "support/ServicesTest.h"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

/// The hub against a statistics server on 127.0.0.1, with the player answering the consent screen.
class AnalyticsConsentTest : public kvtest::ServicesTest {
protected:
    // The base SetUp runs first; the API root must point at the local server before a test starts
    // the hub, or uploads would go elsewhere.
    void SetUp() override {
        ServicesTest::SetUp();
        RequestManager::SetApiRoot(server.root());
    }

    void RefuseAnalyticsOnTheScreen() {
        GdprManager& gdpr = *hub()->gdprManager();
        gdpr.Show([] {});
        gdpr.bS1No->Click();
        gdpr.bS2Next->Click();
        // A click flips the toggle, so it is clicked only while on; an unconditional click would
        // grant analytics if it were already off.
        if (gdpr.togAnalytics->isOn()) gdpr.togAnalytics->Click();
        gdpr.bS3Accept->Click();
        ASSERT_FALSE(hub()->dataManager()->GetGdprAnalytics());
    }
    void AcceptEverythingOnTheScreen() {
        GdprManager& gdpr = *hub()->gdprManager();
        gdpr.Show([] {});
        gdpr.bS1Accept->Click();
    }
    /// Runs frames until the ad-mediation SDK has started the attribution SDK.
    AttributionClient& WaitForTheAttributionSdk() {
        for (int i = 0; i < 200 && !attributionSdk(); ++i) Frame();
        EXPECT_NE(attributionSdk(), nullptr);
        return *attributionSdk();
    }
    /// Every request the server received, once those in flight have arrived.
    std::vector<kvtest::ReceivedRequest> Received() {
        // Uploads run asynchronously, so an empty list proves nothing until the HTTP module is
        // idle.
        EXPECT_TRUE(HttpModule::Current().WaitIdle(5.0f));
        return server.requests();
    }
    void PauseAndResume() {
        Application::SetPaused(true);
        Frames(2);
        Application::SetPaused(false);
        Frames(2);
    }

    kvtest::LocalServer server;
};

TEST_F(AnalyticsConsentTest, ARefusalSavedBeforeTheRunIsHonouredFromTheStart) {
    ADataManager::SetBool(KVDataManager::GDPR_ANALYTICS, false);
    StartHub();
    Frame();
    EXPECT_FALSE(AnalyticsSdk::Get().collectionEnabled()) << "switched off before the dependency check";
    hub()->OnGameStarted(1);
    AttributionClient& attribution = WaitForTheAttributionSdk();
    EXPECT_TRUE(attribution.optedOut());
    std::vector<std::string> attributionCalls;
    // The log is filtered to one SDK because the order of its calls matters: OptOut has to come
    // right after GetInstance and before Connect.
    for (const SdkCall& call : SdkLog::Get().calls())
        if (call.sdk == "Attribution") attributionCalls.push_back(call.call);
    EXPECT_EQ(attributionCalls,
              (std::vector<std::string>{"GetInstance", "OptOut", "SetCustomerUserId", "Connect",
                                        "GetDeeplink", "SubscribeAdMediationImpressions"}))
        << "opted out before the SDK reports the install";
    Seconds(1.0f);
    EXPECT_FALSE(AnalyticsSdk::Get().collectionEnabled()) << "the dependency check does not switch it on";

    // A finished game, a pause and a second game give both upload moments, the pause and the quit,
    // something they could send.
    hub()->OnGameFinished(true, 1.0f);
    PauseAndResume();
    hub()->OnGameStarted(2);
    engine().Quit();
    EXPECT_TRUE(Received().empty()) << "neither the pause nor the quit uploads anything";
}

TEST_F(AnalyticsConsentTest, RefusingOnTheScreenStopsUploadsAndAcceptingUploadsAtTheNextPause) {
    StartHub();
    AttributionClient& attribution = WaitForTheAttributionSdk();
    hub()->OnGameStarted(1);
    RefuseAnalyticsOnTheScreen();
    EXPECT_TRUE(attribution.optedOut());
    EXPECT_FALSE(AnalyticsSdk::Get().collectionEnabled());
    PauseAndResume();
    // This game ends and another starts while analytics is refused, so the second pause also has
    // play behind it, yet no request may arrive.
    hub()->OnGameFinished(false, 0.0f);
    hub()->OnGameStarted(1);
    PauseAndResume();
    EXPECT_TRUE(Received().empty());

    // A win just before consent returns: if play under the refusal were kept, nb_win would be 1
    // and level 1 would appear among the games.
    hub()->OnGameFinished(true, 2.0f);
    AcceptEverythingOnTheScreen();
    EXPECT_FALSE(attribution.optedOut());
    EXPECT_TRUE(AnalyticsSdk::Get().collectionEnabled());
    hub()->OnGameStarted(2);
    Frames(2);
    Application::SetPaused(true);
    Frames(2);
    const std::vector<kvtest::ReceivedRequest> received = Received();
    ASSERT_EQ(received.size(), 1u);
    const Json session = Json::parse(received[0].body)["session"];
    ASSERT_EQ(session["games"].size(), 1u) << "nothing gathered under the refusal is sent";
    EXPECT_EQ(session["games"][0]["level"], 2);
    EXPECT_EQ(session["nb_win"], 0);
}

}  // namespace
