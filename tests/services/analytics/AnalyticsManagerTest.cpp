/*
 * Drives the hub frame by frame against a local HTTP server and checks the JSON session documents
 * that arrive there. A test sets up the platform, SDK or stored data, calls StartHub, advances
 * time with Frame or Frames, then closes a session through Pause or Quit, which is what triggers
 * an upload. Uploads waits for the requests in flight and parses the posted bodies, and
 * LastSession picks the newest session out of them. Settings have to be in place before StartHub,
 * and upload counts are cumulative within a test, because the server outlives an engine restart.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/net/Http.h"
#include "engine/platform/Platform.h"
#include "engine/sdk/AdMediation.h"
#include "engine/sdk/Attribution.h"
#include "game/foundation/ADataManager.h"
#include "services/ads/AdsManager.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/analytics/RequestManager.h"
#include "services/data/KVDataManager.h"
#include "support/LocalServer.h"
#include "support/ServicesTest.h"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

constexpr const char* kUploadPath = "/v6/analytics/session";

// Relies on Json being ordered_json, which keeps keys in the order of the text. The default
// nlohmann object sorts its keys, so the order checks built on this helper would no longer see
// what was sent.
std::vector<std::string> Keys(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

/// The hub against a statistics server on 127.0.0.1.
class AnalyticsTest : public kvtest::ServicesTest {
protected:
    // The server is a member of the fixture, so it is already constructed when SetUp asks for its
    // root. The base runs first, so that the settings below are written after its own preparation.
    void SetUp() override {
        ServicesTest::SetUp();
        UseTheServer();
    }
    // Kept apart from SetUp because tests that call RestartEngine repeat it before the next
    // StartHub. The fixed start time and GUID seed replace values that would differ from run to
    // run.
    void UseTheServer() {
        RequestManager::SetApiRoot(server.root());
        Platform::settings().utcStartMilliseconds = 1'800'000'000'000;
        Platform::settings().guidSeed = 7;
    }
    AnalyticsManager& analytics() { return *hub()->analyticsManager(); }

    void Pause() { Application::SetPaused(true); }
    void Resume() { Application::SetPaused(false); }
    /// Every document uploaded so far, once the requests in flight have arrived.
    std::vector<Json> Uploads() {
        // Posts are asynchronous, so counting without this wait could miss a document still on its
        // way. A timeout is reported but does not stop the helper, which then returns whatever has
        // arrived.
        EXPECT_TRUE(HttpModule::Current().WaitIdle(5.0f));
        std::vector<Json> documents;
        for (const std::string& body : server.Posts(kUploadPath)) documents.push_back(Json::parse(body));
        return documents;
    }
    /// The session of the last upload; there must be `count` uploads by now.
    Json LastSession(size_t count) {
        // The count is checked with EXPECT because ASSERT cannot be used in a function that
        // returns a value. With no upload at all the result is a null Json instead of a call to
        // back() on an empty vector.
        std::vector<Json> uploads = Uploads();
        EXPECT_EQ(uploads.size(), count);
        return uploads.empty() ? Json() : uploads.back()["session"];
    }

    kvtest::LocalServer server;
};

TEST_F(AnalyticsTest, EachPauseAndTheQuitPostTheDocumentInItsOrder) {
    PlatformSettings& platform = Platform::settings();
    platform.deviceModel = "Phone 7";
    platform.version = "3.1.4";
    platform.applicationIdentifier = "com.example.runner";
    platform.installerName = "com.example.store";
    // Far longer than the 1.25 s played before the pause, so the document is built while the
    // attribution data is still missing. The null checks on the tenjin block depend on this.
    AttributionSdk::Get().settings.deepLinkLatency = 30.0f;
    config().ABSamples = {"a"};
    StartHub();
    Frames(5, 0.25f);
    Pause();
    // Frames go on after the pause to show that they add no second document.
    Frames(5);
    ASSERT_EQ(Uploads().size(), 1u);

    // Takes the whole request list, not only the posts to the upload path, so a stray request to
    // another address would fail the count too.
    const std::vector<kvtest::ReceivedRequest> received = server.requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].path, kUploadPath);
    EXPECT_EQ(received[0].contentType, "application/json");

    const Json app = Json::parse(received[0].body);
    // Comparing the full key list pins both membership and order: a key added, dropped or moved
    // fails here.
    EXPECT_EQ(Keys(app), (std::vector<std::string>{"device_key", "device_platform", "device_advertising_id",
                                                   "device_model", "device_os_version", "device_memory_size",
                                                   "device_processor_count", "device_processor_frequency",
                                                   "device_processor_type", "game_key", "game_version",
                                                   "game_ab_testing", "sdk_version", "session"}));
    EXPECT_EQ(app["device_key"], Platform::deviceUniqueIdentifier());
    EXPECT_EQ(app["device_platform"], 2);
    EXPECT_EQ(app["device_model"], "Phone 7");
    EXPECT_EQ(app["device_os_version"], platform.operatingSystem);
    EXPECT_EQ(app["device_memory_size"], platform.systemMemorySize);
    EXPECT_EQ(app["device_processor_count"], platform.processorCount);
    EXPECT_EQ(app["device_processor_frequency"], platform.processorFrequency);
    EXPECT_EQ(app["device_processor_type"], platform.processorType);
    EXPECT_EQ(app["game_key"], config().gameKvId);
    EXPECT_EQ(app["game_version"], "3.1.4");
    EXPECT_NE(app["game_ab_testing"], "") << "the sample is assigned by the first document at the latest";
    // Compared with the sample the data manager holds, not with a literal, so the document and the
    // stored player state must agree.
    EXPECT_EQ(app["game_ab_testing"], hub()->dataManager()->GetPlayerSample());
    EXPECT_EQ(app["sdk_version"], "2.4.0");

    const Json& session = app["session"];
    EXPECT_EQ(Keys(session), (std::vector<std::string>{"key",
                                                       "is_first",
                                                       "is_consent_flow_shown",
                                                       "consent_flow_status",
                                                       "nb_start",
                                                       "nb_win",
                                                       "nb_lose",
                                                       "playtime",
                                                       "time_load",
                                                       "time_no_ads",
                                                       "time_ads",
                                                       "fps",
                                                       "fps_no_ads",
                                                       "fps_ads",
                                                       "app_tracking_status",
                                                       "push_notif_status",
                                                       "tenjin",
                                                       "bundleID",
                                                       "mmp",
                                                       "mediation",
                                                       "installerName",
                                                       "subplatform",
                                                       "events",
                                                       "games",
                                                       "ads_interstitial",
                                                       "ads_rewarded",
                                                       "ads_banner",
                                                       "ads_inapp"}));
    // The key is generated, so only its length is checked: 36 characters is the usual text form of
    // a GUID, 32 hex digits and 4 hyphens.
    EXPECT_EQ(session["key"].get<std::string>().size(), 36u);
    EXPECT_EQ(session["is_first"], true);
    EXPECT_EQ(session["is_consent_flow_shown"], false);
    EXPECT_EQ(session["consent_flow_status"], 0);
    EXPECT_EQ(session["playtime"], 1230) << "from the first fixed step (0.02 s) to 1.25 s";
    EXPECT_EQ(session["app_tracking_status"], "");
    EXPECT_EQ(session["push_notif_status"], "");
    EXPECT_EQ(session["bundleID"], "com.example.runner");
    EXPECT_EQ(session["mmp"], "TENJIN");
    EXPECT_EQ(session["mediation"], "APPLOVIN");
    EXPECT_EQ(session["installerName"], "com.example.store");
    EXPECT_EQ(session["subplatform"], "Google");
    EXPECT_EQ(session["events"], Json::object());
    for (const char* list : {"games", "ads_interstitial", "ads_rewarded", "ads_banner", "ads_inapp"})
        EXPECT_EQ(session[list], Json::array()) << list;

    // The deep link has not arrived: its text is null.
    const Json& tenjin = session["tenjin"];
    EXPECT_EQ(Keys(tenjin),
              (std::vector<std::string>{"is_init", "advertising_id", "ad_network", "campaign_id",
                                        "campaign_name", "site_id", "referrer", "deferred_deeplink_url",
                                        "clicked_tenjin_link", "is_first_session"}));
    EXPECT_EQ(tenjin["is_init"], false);
    EXPECT_TRUE(tenjin["campaign_name"].is_null());
    EXPECT_TRUE(tenjin["deferred_deeplink_url"].is_null());

    Resume();
    Frames(5);
    // Quit comes with no pause before it, so it has to close and send the open session by itself.
    engine().Quit();
    const std::vector<Json> uploads = Uploads();
    ASSERT_EQ(uploads.size(), 2u) << "the quit sends the resumed session";
    EXPECT_NE(uploads[1]["session"]["key"], session["key"]) << "a new session";
}

TEST_F(AnalyticsTest, GamesOfASessionAndTheGameAPauseCutShort) {
    StartHub();
    Frame(0.25f);

    hub()->OnGameStarted(3);
    Frames(4, 0.25f);
    hub()->OnGameFinished(true, 0);
    // A revive: a lost game, then a new one.
    hub()->OnGameStarted(4);
    Frames(2, 0.25f);
    hub()->OnGameFinished(false, 0);
    hub()->OnGameStarted(4);
    Frames(3, 0.25f);
    Pause();

    Json session = LastSession(1);
    // Counts games still open, not games begun: three starts less two finishes leave 1, which
    // matches the single entry with status START.
    EXPECT_EQ(session["nb_start"], 1);
    EXPECT_EQ(session["nb_win"], 1);
    EXPECT_EQ(session["nb_lose"], 1);
    EXPECT_EQ(session["games"], Json::parse(R"([
        {"level": 3, "score": 0.0, "status": "WIN", "playtime": 1000},
        {"level": 4, "score": 0.0, "status": "LOSE", "playtime": 500},
        {"level": 4, "score": 0.0, "status": "START", "playtime": 750}])"));

    // The game cut short by the pause finishes in no session.
    Resume();
    Frames(2, 0.25f);
    // The game began in the session already sent, so this finish must neither add a record nor
    // raise nb_win in the new session, and nb_start has to stay at 0 instead of dropping to -1.
    hub()->OnGameFinished(true, 0);
    engine().Quit();
    session = LastSession(2);
    EXPECT_EQ(session["games"], Json::array());
    EXPECT_EQ(session["nb_start"], 0);
    EXPECT_EQ(session["nb_win"], 0);
    EXPECT_EQ(session["playtime"], 500);
}

TEST_F(AnalyticsTest, AGameFinishedTwiceIsRecordedOnce) {
    StartHub();
    Frame(0.25f);
    // Straight to the manager, past the hub's own guard: the record closes at its first finish.
    analytics().OnGameStarted(2);
    Frames(2, 0.25f);
    analytics().OnGameFinished(true, 0);
    Frames(2, 0.25f);
    // Uses a different result, a different score and a later time on purpose. If it were taken,
    // the record would show LOSE, 5.0 and 1000 ms, and nb_lose would be 1.
    analytics().OnGameFinished(false, 5.0f);
    engine().Quit();

    const Json session = LastSession(1);
    EXPECT_EQ(session["nb_start"], 0) << "not taken below the games started";
    EXPECT_EQ(session["nb_win"], 1);
    EXPECT_EQ(session["nb_lose"], 0);
    EXPECT_EQ(session["games"],
              Json::parse(R"([{"level": 2, "score": 0.0, "status": "WIN", "playtime": 500}])"))
        << "its status, score and playtime are those of the first finish";
}

TEST_F(AnalyticsTest, ASecondPauseFindsNoSessionAndSendsNothing) {
    StartHub();
    Frames(3);
    Pause();
    Pause();
    Frames(3);
    EXPECT_EQ(Uploads().size(), 1u);

    // Before the manager's first frame a pause is ignored, even with a session open; the quit is not.
    RestartEngine();
    UseTheServer();
    StartHub();
    // Starting a game opens a session although no frame has run yet, which is the state the
    // following pause has to leave alone.
    hub()->OnGameStarted(1);
    Pause();
    Resume();
    EXPECT_EQ(Uploads().size(), 1u);
    Frame();
    engine().Quit();
    const std::vector<Json> uploads = Uploads();
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[1]["session"]["games"][0]["status"], "START") << "the session opened before the frame";
}

TEST_F(AnalyticsTest, ARevenuePaidWithNoSessionOpenCreatesOne) {
    StartHub();
    AdsManager& ads = *hub()->adsManager();
    // The limit of 500 frames turns an advert that never loads into a failed assertion instead of
    // an endless loop.
    for (int i = 0; i < 500 && !ads.IsRewardedAdReady(); ++i) Frame();
    ASSERT_TRUE(ads.IsRewardedAdReady());
    // Closes the session and is not followed by Resume, so the advert plays with none open. The
    // second upload can then only come from a session created by the advert itself.
    Pause();
    ASSERT_EQ(Uploads().size(), 1u);

    int answers = 0;
    ASSERT_TRUE(ads.ShowRewarded([&answers](bool) { ++answers; }));
    // The callback writes to a local variable by reference, so the test stays in this loop until
    // the answer has come. Asserting exactly 1 afterwards also rules out a repeated answer.
    for (int i = 0; i < 500 && answers == 0; ++i) Frame();
    ASSERT_EQ(answers, 1);
    engine().Quit();

    const Json session = LastSession(2);
    // An exact match on the whole object: the new session holds this one event and nothing carried
    // over from the session sent before.
    EXPECT_EQ(session["events"], Json::parse(R"({"rewarded_show": 1})"));
    EXPECT_EQ(session["time_ads"], 5) << "the advert's five seconds on screen";
    // Five seconds at 50 frames a second is about 250 frames counted while the advert was on
    // screen.
    EXPECT_EQ(session["fps_ads"], 50);
    ASSERT_EQ(session["ads_rewarded"].size(), 1u);
    const Json& ad = session["ads_rewarded"][0];
    EXPECT_EQ(Keys(ad),
              (std::vector<std::string>{"revenue", "country_code", "currency", "network_name", "ad_unit_id",
                                        "network_placement", "placement", "creative_id"}));
    EXPECT_EQ(ad["revenue"], AdMediationSdk::Get().settings.revenue);
    EXPECT_EQ(ad["country_code"], "US");
    EXPECT_TRUE(ad["currency"].is_null());
    EXPECT_TRUE(ad["placement"].is_null());
    EXPECT_EQ(ad["ad_unit_id"], config().AndroidRewarded);
}

TEST_F(AnalyticsTest, NamedAndCustomEventCounters) {
    StartHub();
    Frame();
    const std::string outOfBounds =
        "[Analytics Manager] The custom event ID  you are trying to send is out of bounds. Please have it "
        "between 0 and 63 included";
    // 64 and -1 are the nearest values outside the range, 0 and 63 below are its two ends. The
    // logged text is the same for both rejected values, hence one string counted twice.
    analytics().AddCustomEvent(64, 1);
    analytics().AddCustomEvent(-1, 1);
    EXPECT_EQ(logs().Count(LogLevel::Error, outOfBounds), 2);
    analytics().AddCustomEvent(0, 2);
    analytics().AddCustomEvent(63, 1);
    analytics().RewardedClick();
    // Custom event 0 and the name custom_event_0 share one counter, so 2 + 3 gives the 5 expected
    // below. The rejected IDs leave no entry.
    analytics().AddEvent("custom_event_0", 3);
    Pause();
    EXPECT_EQ(LastSession(1)["events"], Json::parse(R"({"custom_event_0": 5, "custom_event_63": 1,
                                                        "rewarded_click": 1})"));
}

// Load time over the first ten frames, then frame rates; whole numbers round halves to even.
TEST_F(AnalyticsTest, LoadTimeAndFrameRatesRoundHalvesToEven) {
    // Steps of 0.25 and 0.125 are exact in binary, so the sums land precisely on a half: 2.5 s of
    // loading gives 2, and 9 frames over 7 x 0.25 + 2 x 0.125 = 2 s give 4.5, then 4. Steps such
    // as 0.1 would drift off the tie and no longer test the rounding rule.
    StartHub();
    Frames(10, 0.25f);  // 2.5 s of loading
    Frames(7, 0.25f);
    Frames(2, 0.125f);  // 9 frames in 2 s
    Pause();
    Json session = LastSession(1);
    EXPECT_EQ(session["time_load"], 2);
    EXPECT_EQ(session["time_no_ads"], 2);
    EXPECT_EQ(session["fps_no_ads"], 4) << "4.5 frames a second";
    EXPECT_EQ(session["fps"], 4);
    EXPECT_EQ(session["time_ads"], 0);
    EXPECT_EQ(session["fps_ads"], 0) << "no frame with an advert";

    // A second away; the resume takes it and one frame back out: 12 frames in 2 s.
    Platform::settings().utcStartMilliseconds = *Platform::settings().utcStartMilliseconds + 1000;
    Resume();
    Frames(4, 0.25f);
    Pause();
    session = LastSession(2);
    // Carried on from the first upload: 2 s plus 4 x 0.25 s, less the second away, is 2 s, and 9 +
    // 4 - 1 = 12 frames over it give 6.
    EXPECT_EQ(session["time_no_ads"], 2);
    EXPECT_EQ(session["fps_no_ads"], 6);
    EXPECT_EQ(session["time_load"], 2) << "the accumulators cover the whole run";
}

// Needs no engine, as the function is static. Plain std::round moves halves away from zero and
// would give 1, 3 and -3 for 0.5, 2.5 and -2.5; the values that are not halves check ordinary
// rounding.
TEST(AnalyticsRounding, HalvesGoToTheEvenNeighbour) {
    const std::pair<double, double> cases[] = {{0.5, 0.0}, {1.5, 2.0}, {2.5, 2.0},   {3.5, 4.0},
                                               {2.4, 2.0}, {2.6, 3.0}, {-2.5, -2.0}, {7.0, 7.0}};
    for (const auto& [value, rounded] : cases)
        EXPECT_EQ(AnalyticsManager::RoundHalfEven(value), rounded) << value;
}

TEST_F(AnalyticsTest, TheAdvertisingIdIsSavedAndTheNextSessionEndCarriesIt) {
    struct Case {
        const char* name;
        const char* answer;
        const char* saved;
    };
    const Case cases[] = {{"an id", "ad-id-1234", "ad-id-1234"},
                          {"no id keeps the saved one", "", "earlier-id"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestartEngine();
        UseTheServer();
        Platform::settings().advertisingId = c.answer;
        Platform::settings().advertisingIdLatency = 0.1f;
        // Stored before StartHub, so the manager starts with a saved ID. An empty answer must then
        // leave it in place, not overwrite it.
        ADataManager::SetString(KVDataManager::ADVERTISING_ID, "earlier-id");
        StartHub();
        // One default frame has to be shorter than the 0.1 s latency, and the ten that follow have
        // to carry time past it. Changing the default step or the latency can break either check.
        Frame();
        EXPECT_EQ(hub()->dataManager()->GetAdvertisingId(), "earlier-id") << "the answer comes later";
        Frames(10);
        EXPECT_EQ(hub()->dataManager()->GetAdvertisingId(), c.saved);
        Pause();
        const std::vector<Json> uploads = Uploads();
        ASSERT_FALSE(uploads.empty());
        // Looks at the newest upload because both cases post to the same server, so the second
        // case finds the document of the first in the list as well.
        EXPECT_EQ(uploads.back()["device_advertising_id"], c.saved);
    }
}

}  // namespace
