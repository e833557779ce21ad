/*
 * Checks how requests are addressed, sent and answered, using a local server and servers that
 * fail. Requests travel outside the frame loop, and their results wait until a frame hands them to
 * the callback, one result per frame. Tests therefore first wait for the network to go idle and
 * then run frames to see the delivery. A failure of any kind reaches the callback as an empty
 * optional, exactly once. The root and the timeouts are set before StartHub and again after each
 * RestartEngine.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/net/Http.h"
#include "engine/platform/Platform.h"
#include "game/foundation/ADataManager.h"
#include "services/analytics/RequestManager.h"
#include "services/data/KVDataManager.h"
#include "support/LocalServer.h"
#include "support/ServicesTest.h"

using namespace engine;

namespace {

/// What a request's callback received.
struct Result {
    // Tells a callback that never ran from one that ran with no text, since text is empty in both
    // cases.
    int calls = 0;
    std::optional<std::string> text;
};

class RequestManagerTest : public kvtest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        RequestManager::SetApiRoot(server.root());
        // These are real seconds, unlike the simulated time of the frames. They are kept short so
        // that a stalled server costs a fraction of a second, well within the five seconds of
        // WaitForRequests.
        HttpModule::Current().settings.connectTimeout = 0.5f;
        HttpModule::Current().settings.readTimeout = 0.3f;
    }
    RequestManager& requests() { return *hub()->requestManager(); }
    // The callback keeps a reference, so the Result must outlive the request and the frame that
    // delivers it.
    RequestManager::OnComplete Into(Result& result) {
        return [&result](const std::optional<std::string>& text) {
            ++result.calls;
            result.text = text;
        };
    }
    /// Lets the requests in flight finish, without a frame.
    void WaitForRequests() { ASSERT_TRUE(HttpModule::Current().WaitIdle(5.0f)); }

    kvtest::LocalServer server;
};

TEST_F(RequestManagerTest, AddressesUnderTheRootWithEachValueEncoded) {
    // Each value holds characters with a meaning in a query. Left as it is, "kv game&1" would
    // reach the server as "kv game" followed by a separate parameter named "1".
    config().gameKvId = "kv game&1";
    Platform::settings().version = "1.0 beta";
    Platform::settings().deviceUniqueIdentifier = "dev/ice=1";
    ADataManager::SetString(KVDataManager::AB_PLAYER_SAMPLE, "1-a b");
    StartHub();
    Frame();
    hub()->dataManager()->SetAdvertisingId("ad+id?");

    EXPECT_EQ(requests().GetUrlEmpty("analytics/session"), server.root() + "/v6/analytics/session");
    // The second argument is appended unchanged, so the caller supplies the leading "&" and any
    // encoding its values need.
    const std::string url = requests().GetUrl("promo", "&video=3");
    EXPECT_EQ(url,
              server.root() +
                  "/v6/promo?&game_key=kv%20game%261&game_version=1.0%20beta&game_ab_testing=1-a%20b"
                  "&device_platform=2&device_key=dev%2Fice%3D1&device_advertising_id=ad%2Bid%3F&video=3");

    // The server reads back every value as it was.
    Result result;
    requests().SendGet(url, Into(result));
    WaitForRequests();
    Frame();
    ASSERT_EQ(result.calls, 1);
    EXPECT_EQ(result.text, "{}");
    const std::vector<kvtest::ReceivedRequest> received = server.requests();
    ASSERT_EQ(received.size(), 1u);
    const auto& params = received[0].params;
    const std::pair<const char*, const char*> expected[] = {{"game_key", "kv game&1"},
                                                            {"game_version", "1.0 beta"},
                                                            {"game_ab_testing", "1-a b"},
                                                            {"device_platform", "2"},
                                                            {"device_key", "dev/ice=1"},
                                                            {"device_advertising_id", "ad+id?"},
                                                            {"video", "3"}};
    for (const auto& [name, value] : expected) {
        // Each name must occur exactly once; a value split at an unencoded character would lose
        // its tail or add a parameter.
        ASSERT_EQ(params.count(name), 1u) << name;
        EXPECT_EQ(params.find(name)->second, value) << name;
    }
}

TEST_F(RequestManagerTest, OneFinishedRequestIsDeliveredPerFrame) {
    StartHub();
    Frame();
    Result first, second;
    requests().SendGet(server.root() + "/one", Into(first));
    requests().SendPost(server.root() + "/two", R"({"a":1})", Into(second));
    // Sent without a callback: it does not count as pending and takes no frame's delivery, but it
    // must still arrive, as the last check of this test shows.
    requests().SendPost(server.root() + "/unwatched", R"({"b":2})");
    EXPECT_EQ(requests().pendingRequests(), 2u) << "a request without a callback is not watched";
    WaitForRequests();
    EXPECT_EQ(first.calls + second.calls, 0) << "results reach the callbacks in a frame";

    // Both results are ready by now, yet this frame hands over only the one that was sent first.
    Frame();
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0);
    Frame();
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.text, "{}");
    // A further frame shows that a delivered result is not delivered again.
    Frame();
    EXPECT_EQ(first.calls + second.calls, 2);
    EXPECT_EQ(requests().pendingRequests(), 0u);
    EXPECT_EQ(server.Posts("/unwatched"), std::vector<std::string>{R"({"b":2})"});
}

// A server that fails in any way: frames go on, a watched request gets nothing and one error line, the
// upload (which has no callback) logs nothing.
TEST_F(RequestManagerTest, AFailingServerNeverHoldsTheFrameAndGivesNull) {
    struct Case {
        const char* name;
        kvtest::ServerAnswer answer;
        bool garbage;
        bool refused;
        const char* error;  // empty: whatever the client says
    };
    const Case cases[] = {
        {"500", kvtest::ServerAnswer::Error, false, false, "HTTP/1.1 500 Internal Server Error"},
        {"stall", kvtest::ServerAnswer::Stall, false, false, "Request timeout"},
        {"garbage", kvtest::ServerAnswer::Ok, true, false, ""},
        {"refused port", kvtest::ServerAnswer::Ok, false, true, "Cannot connect to destination host"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's SetUp ran before this restart, so the root and timeouts are set anew
        // below. Clearing the logs keeps each case's counts to its own lines.
        RestartEngine();
        logs().Clear();
        kvtest::GarbageServer garbage;
        const std::string root =
            c.garbage ? garbage.root() : (c.refused ? kvtest::RefusingRoot() : server.root());
        RequestManager::SetApiRoot(root);
        HttpModule::Current().settings.connectTimeout = 0.5f;
        HttpModule::Current().settings.readTimeout = 0.3f;
        server.answer = c.answer;
        UseTestBuild();
        config().activeLogs = KVConfig::KVLogCategories::LKRequests;
        StartHub();
        // The analytics manager ignores a pause before its first frame, so without this one the
        // pause below would upload nothing.
        Frame();

        Result result;
        const std::string url = requests().GetUrlEmpty("ping");
        requests().SendGet(url, Into(result));
        Application::SetPaused(true);  // the upload
        const int frameBefore = Time::frameCount();
        Frames(5);
        EXPECT_EQ(Time::frameCount(), frameBefore + 5);
        // Relies on five frames taking less real time than the 0.3 s read timeout. The other
        // failures can come back sooner, so only the stall is checked here.
        if (c.answer == kvtest::ServerAnswer::Stall) {
            EXPECT_EQ(result.calls, 0) << "frames ran while it waited";
        }
        WaitForRequests();
        // One frame would be enough to deliver the single watched result; the others would reveal
        // a second call.
        Frames(3);

        EXPECT_EQ(result.calls, 1);
        EXPECT_EQ(result.text, std::nullopt);
        const std::string prefix = "[KV - Request][HttpRequest][ERROR] ";
        EXPECT_EQ(logs().Count("[ERROR]"), 1) << "one line, and none for the upload";
        // For the garbage case the error is empty, so this matches just the prefix, the address
        // and a space, whatever text follows.
        EXPECT_EQ(logs().Count(LogLevel::Info, prefix + url + " " + c.error), 1);
        // The upload is logged when it is sent, which proves it was attempted although its failure
        // leaves no line.
        EXPECT_EQ(logs().Count("[POST] " + requests().GetUrlEmpty("analytics/session") + " = {"), 1);

        // The game goes on.
        Application::SetPaused(false);
        hub()->OnGameStarted(2);
        Frames(3);
        EXPECT_TRUE(hub()->HasGameStarted());
        // The server outlives the case, so it answers normally again before the next restart or
        // the end of the test.
        server.answer = kvtest::ServerAnswer::Ok;
    }
}

TEST_F(RequestManagerTest, WithoutARootNothingIsSentAndOneWarningSaysSo) {
    // Takes back the root the fixture has set, before the hub starts.
    RequestManager::SetApiRoot("");
    StartHub();
    Frames(3);
    EXPECT_EQ(logs().Count(LogLevel::Warning, "[KV][CONFIG][Request] no API root configured"), 1);

    Result result;
    requests().SendGet(requests().GetUrlEmpty("ping"), Into(result));
    // Pausing would normally upload the session, as would the quit below; neither may reach the
    // server or repeat the warning.
    Application::SetPaused(true);
    Application::SetPaused(false);
    Frames(3);
    EXPECT_EQ(result.calls, 1) << "a caller still gets its answer";
    EXPECT_EQ(result.text, std::nullopt);
    engine().Quit();
    // Checked without waiting first: nothing was ever handed to the HTTP module, so nothing can be
    // in flight.
    EXPECT_EQ(HttpModule::Current().busy(), 0);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(logs().Count(LogLevel::Warning, "[KV][CONFIG][Request]"), 1);
}

}  // namespace
