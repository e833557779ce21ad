/*
 * Checks the platform layer from the caller's side: settings and their JSON form, GUIDs, clocks,
 * identifiers, opened addresses, delayed callbacks and the on-screen keyboard. Tests write into
 * Platform::settings() and read the effect back through Platform's static functions, so they share
 * one record that RestartEngine puts back to its defaults. Time moves when a test runs frames,
 * which lets a delayed result be pinned to an exact frame. Refused files and addresses are also
 * looked up in the captured log.
 */
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Time.h"
#include "engine/platform/CallbackQueue.h"
#include "engine/platform/Keyboard.h"
#include "engine/platform/Platform.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class PlatformTest : public kvtest::EngineTest {};

TEST_F(PlatformTest, ReportsTheSettingsAndTheirChanges) {
    EXPECT_EQ(Platform::systemLanguage(), SystemLanguage::English);
    EXPECT_EQ(Platform::installMode(), InstallMode::Store);
    EXPECT_FALSE(Platform::isDebugBuild());
    Platform::settings().version = "2.3.4";
    Platform::settings().systemLanguage = SystemLanguage::Ukrainian;
    Platform::settings().processorCount = 3;
    EXPECT_EQ(Platform::version(), "2.3.4");
    EXPECT_EQ(Platform::systemLanguage(), SystemLanguage::Ukrainian);
    EXPECT_EQ(Platform::processorCount(), 3);
    // A new engine starts from the defaults again.
    RestartEngine();
    EXPECT_EQ(Platform::version(), "1.0.0");
}

TEST_F(PlatformTest, SettingsFromJson) {
    struct Case {
        const char* json;
        bool ok;
        const char* errorPart;
    };
    const Case cases[] = {
        {R"({"deviceModel":"Phone X","systemMemorySize":2048,"systemLanguage":"SerboCroatian",
            "installMode":"DeveloperBuild","isDebugBuild":true,"utcStartMilliseconds":1700000000000,
            "advertisingIdLatency":0.5})",
         true, ""},
        {R"({"deviceModle":"typo"})", false, "deviceModle"},
        {R"({"systemMemorySize":"lots"})", false, "systemMemorySize"},
        {R"({"systemLanguage":"Klingon"})", false, "systemLanguage"},
        {R"({"installMode":"Sideways"})", false, "installMode"},
        {R"([1,2])", false, "object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        PlatformSettings s;
        std::string error;
        EXPECT_EQ(PlatformSettingsFromJson(nlohmann::json::parse(c.json), s, error), c.ok);
        // An empty errorPart is found at position 0 of any string, so this line passes for the
        // good case and bites for the bad ones, where the message must name the offending key or
        // say that an object is needed.
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        if (c.ok) {
            EXPECT_EQ(s.deviceModel, "Phone X");
            EXPECT_EQ(s.systemMemorySize, 2048);
            EXPECT_EQ(s.systemLanguage, SystemLanguage::SerboCroatian);
            EXPECT_EQ(s.installMode, InstallMode::DeveloperBuild);
            EXPECT_TRUE(s.isDebugBuild);
            EXPECT_EQ(s.utcStartMilliseconds.value_or(0), 1700000000000);
            EXPECT_FLOAT_EQ(s.advertisingIdLatency, 0.5f);
            EXPECT_EQ(s.processorCount, PlatformSettings{}.processorCount);  // absent: kept
        }
    }
}

TEST_F(PlatformTest, LoadingABadFileLogsAndKeepsTheSettings) {
    auto file = dataDir() / "platform.json";
    std::ofstream(file) << R"({"version":"9.9", "nope":1})";
    PlatformSettings s;
    EXPECT_FALSE(LoadPlatformSettings(file, s));
    // The file holds a valid version beside the unknown key, yet 9.9 must not get through: a load
    // applies the whole file or nothing.
    EXPECT_EQ(s.version, "1.0.0");
    EXPECT_TRUE(logs().Contains("platform.json"));
    EXPECT_TRUE(logs().Contains("\"nope\""));

    std::ofstream(file) << R"({"version":"9.9"})";
    EXPECT_TRUE(LoadPlatformSettings(file, s));
    EXPECT_EQ(s.version, "9.9");
}

TEST_F(PlatformTest, GuidsAreVersion4AndUnique) {
    // The third group starts with 4, the version digit, and the fourth with 8, 9, a or b, the
    // variant; the hex digits must be lower case.
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string g = Platform::NewGuid();
        ASSERT_TRUE(std::regex_match(g, form)) << g;
        seen.insert(g);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST_F(PlatformTest, SeededGuidsRepeat) {
    Platform::settings().guidSeed = 77;
    std::string first = Platform::NewGuid();
    RestartEngine();
    // The restart clears the seed along with the other settings, so it has to be set again before
    // the first GUID is drawn.
    Platform::settings().guidSeed = 77;
    EXPECT_EQ(Platform::NewGuid(), first);
}

TEST_F(PlatformTest, ScriptedUtcClockFollowsUnscaledTime) {
    Platform::settings().utcStartMilliseconds = 1'000'000;
    EXPECT_EQ(Platform::UtcNowMilliseconds(), 1'000'000);
    Time::SetTimeScale(0.0f);
    // Ten frames of 0.1 s add 1000 ms to the start value, although a time scale of 0 holds scaled
    // time still.
    Frames(10, 0.1f);
    EXPECT_EQ(Platform::UtcNowMilliseconds(), 1'001'000);
    EXPECT_EQ(
        std::chrono::duration_cast<std::chrono::milliseconds>(Platform::UtcNow().time_since_epoch()).count(),
        1'001'000);
}

TEST_F(PlatformTest, MachineClockByDefault) {
    auto before = std::chrono::system_clock::now();
    auto now = Platform::UtcNow();
    // Tested in both directions because a negative difference passes by itself. The cast cuts
    // toward zero, so a gap of 1.9 s counts as 1 and passes, while 2 s fails.
    EXPECT_LE(std::chrono::duration_cast<std::chrono::seconds>(before - now).count(), 1);
    EXPECT_LE(std::chrono::duration_cast<std::chrono::seconds>(now - before).count(), 1);
}

TEST_F(PlatformTest, DeviceIdentifierIsStableAndSettable) {
    std::string id = Platform::deviceUniqueIdentifier();
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
    // A second read must not generate a second id; a value put into the settings later takes the
    // place of the generated one.
    EXPECT_EQ(Platform::deviceUniqueIdentifier(), id);
    Platform::settings().deviceUniqueIdentifier = "device-1";
    EXPECT_EQ(Platform::deviceUniqueIdentifier(), "device-1");
}

TEST_F(PlatformTest, HeadlessOpenUrlRecordsAndRefusesOptionLikeAddresses) {
    Platform::OpenURL("market://details?id=com.korvane.runner");
    Platform::OpenURL("--help");
    Platform::OpenURL("");
    EXPECT_EQ(Platform::openedUrls(), std::vector<std::string>{"market://details?id=com.korvane.runner"});
    EXPECT_EQ(logs().Count(LogLevel::Error, "OpenURL"), 2);
}

TEST_F(PlatformTest, AdvertisingIdArrivesOnALaterFrameAfterTheLatency) {
    Platform::settings().advertisingId = "ad-id";
    Platform::settings().advertisingIdLatency = 0.1f;
    std::vector<std::string> got;
    int frame = -1;
    EXPECT_TRUE(Platform::RequestAdvertisingIdentifierAsync(
        [&](const std::string& id, bool tracking, const std::string& error) {
            got.push_back(id + (tracking ? "+" : "-") + error);
            frame = Time::frameCount();
        }));
    EXPECT_TRUE(got.empty());
    // Four frames reach 0.08 s, just short of the 0.1 s latency.
    Frames(4, 0.02f);
    EXPECT_TRUE(got.empty());
    Frame(0.02f);  // 0.1 s reached at frame 5
    EXPECT_EQ(got, std::vector<std::string>{"ad-id+"});
    EXPECT_EQ(frame, 5);

    Platform::settings().advertisingIdSupported = false;
    // An unsupported identifier is answered by returning false; the 20 frames that follow would
    // expose a callback that came all the same.
    EXPECT_FALSE(Platform::RequestAdvertisingIdentifierAsync([&](auto&&...) { got.push_back("x"); }));
    Frames(20);
    EXPECT_EQ(got.size(), 1u);
}

TEST_F(PlatformTest, CallbackQueueNeverRunsInTheCallingFrameAndKeepsDueOrder) {
    auto& q = CallbackQueue::Current();
    std::vector<std::string> order;
    q.After(0.05f, [&] { order.push_back("late"); });
    q.After(0.0f, [&] {
        order.push_back("now");
        q.After(0.0f, [&] { order.push_back("chained"); });
    });
    q.After(0.05f, [&] { order.push_back("late2"); });
    EXPECT_TRUE(order.empty());
    Time::SetTimeScale(0.0f);  // a frozen game does not hold SDK results back
    // One frame of 0.1 s takes in all three due times, so the order comes from the queue: 0 s
    // before 0.05 s, and the two equal ones as they were added. The callback queued from inside
    // "now" also has a delay of 0, yet waits for the next frame.
    Frame(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"now", "late", "late2"}));
    Frame(0.1f);
    EXPECT_EQ(order.back(), "chained");
    EXPECT_EQ(q.pending(), 0u);
}

TEST_F(PlatformTest, KeyboardCutsToItsLimitAndLosesFocusWhenReplaced) {
    // The last argument is the character limit: 3 here, while 0 further down sets no limit, since
    // b keeps all ten characters of its text.
    auto first = Keyboard::Open("", KeyboardType::Default, true, false, false, false, "name", 3);
    EXPECT_TRUE(Keyboard::visible());
    first->Close("h\xC3\xA9llo", KeyboardStatus::Done);  // "héllo": 3 characters are 4 bytes
    EXPECT_EQ(first->text, "h\xC3\xA9l");
    EXPECT_FALSE(Keyboard::visible());

    auto a = Keyboard::Open("a", KeyboardType::NumberPad, false, false, false, false, "", 0);
    auto b = Keyboard::Open("b", KeyboardType::Default, false, false, false, false, "", 0);
    EXPECT_EQ(a->status(), KeyboardStatus::LostFocus);
    EXPECT_EQ(Keyboard::Current(), b);
    b->Close("typed text", KeyboardStatus::Canceled);
    EXPECT_EQ(b->text, "typed text");
    EXPECT_EQ(b->status(), KeyboardStatus::Canceled);
}

}  // namespace
