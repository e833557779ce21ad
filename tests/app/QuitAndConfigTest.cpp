/*
 * Exercises both ends of a run: how settings are taken in at the start and how the quit is passed
 * round at the end. The quit test plays a level, puts probes on the live objects, then quits and
 * compares a shared counter and a local HTTP server's record with what was expected. The
 * configuration tests write small JSON files, apply them in process and read the result back from
 * the services they should reach. The remaining tests start the built game through a shell and
 * judge it by its exit status and printed message.
 */
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "GameRun.h"
#include "app/AppConfig.h"
#include "app/HeadlessRun.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/net/Http.h"
#include "engine/platform/Platform.h"
#include "engine/sdk/AdMediation.h"
#include "game/core/KVBehaviour.h"
#include "services/KVBootstrapper.h"
#include "services/analytics/RequestManager.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

/// Counts the quit hooks; one of them may send a POST from inside its hook, as the statistics upload does.
class QuitProbe : public Behaviour {
public:
    // Static because the probes sit on many objects and share one total. It outlives a test, so
    // the fixture sets it back to zero.
    static inline int quits = 0;
    // Empty means the probe counts the quit and sends nothing.
    std::string postTo;
    void OnApplicationQuit() override {
        ++quits;
        if (!postTo.empty()) HttpRequest::Post(postTo, R"({"session":"end"})")->Send();
    }
};

/// Records what reaches it on 127.0.0.1.
class UploadServer {
public:
    UploadServer() {
        _server.Post("/v6/analytics/session", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(_mutex);
            _bodies.push_back(req.body);
            res.set_content("{}", "application/json");
        });
        // Binding happens here, before the thread starts, so the port the system picks is known to
        // Url() as soon as the constructor returns.
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
    }
    ~UploadServer() {
        while (!_server.is_running()) std::this_thread::yield();
        _server.stop();
        // The thread must end here, in the destructor body: the members are destroyed after it,
        // and the request handler uses the mutex and the bodies.
        _thread.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }
    // Returns a copy taken under the lock, because the handler appends from the server's side
    // while the test reads from its own thread.
    std::vector<std::string> bodies() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _bodies;
    }

private:
    httplib::Server _server;
    std::thread _thread;
    int _port = 0;
    std::mutex _mutex;
    std::vector<std::string> _bodies;
};

class QuitTest : public kvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        QuitProbe::quits = 0;
        // The hub comes first, then the scene. The assertion stops a test early if the scene left
        // no game object to work with.
        KVBootstrapper::ExecuteKVManager();
        SceneManager::LoadScene("Game");
        ASSERT_TRUE(KVBehaviour::GAME);
    }
};

// After a played level, the quit reaches every object of the run (the hub and the game scene alike),
// and a POST sent inside a quit hook arrives before the quit returns.
TEST_F(QuitTest, EveryComponentGetsTheQuitAndAnUploadSentThenArrives) {
    UploadServer server;
    std::FILE* out = std::tmpfile();
    ASSERT_EQ(PlayLevels(engine(), HeadlessOptions{}, out).size(), 1u);
    std::fclose(out);

    // Probes are added after the level is played, so objects created during play are covered too.
    // Empty entries, objects in no scene and inactive ones are skipped, which makes the expected
    // count that of the active scene objects.
    int probes = 0;
    for (const auto& go : engine().gameObjects()) {
        if (!go || !go->scene() || !go->activeInHierarchy()) continue;
        auto* probe = go->AddComponent<QuitProbe>();
        // Only the first probe gets the address: the counter is 0 for it and at least 1 for the
        // others. The server should therefore hold exactly one body.
        if (probes++ == 0) probe->postTo = server.Url("/v6/analytics/session");
    }
    // Guards the equality below, which would hold trivially as 0 == 0 if the loop had found
    // nothing.
    ASSERT_GT(probes, 20);
    EXPECT_TRUE(QuitGame(engine()));
    EXPECT_EQ(QuitProbe::quits, probes);
    EXPECT_TRUE(engine().quitRequested());
    // Read with no wait after QuitGame, so a POST still on its way at that point would fail the
    // test.
    EXPECT_EQ(server.bodies(), std::vector<std::string>{R"({"session":"end"})"});
}

class AppConfigTest : public kvtest::EngineTest {
protected:
    std::filesystem::path Write(const std::string& name, const std::string& text) {
        const std::filesystem::path file = dataDir() / name;
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the path is handed out.
        std::ofstream(file) << text;
        return file;
    }
};

TEST_F(AppConfigTest, NoAdvertFillMakesEveryRewardedRequestAnswerNoAdvert) {
    AppConfig config;
    config.sdkSettingsFile = Write("sdk.json", R"({"adMediation": {"fill": false}})");
    ASSERT_TRUE(ApplyAppConfig(config));
    AdMediationSdk& ads = AdMediationSdk::Get();
    ads.InitializeSdk();
    Seconds(0.3f);
    ASSERT_TRUE(ads.IsInitialized());
    int loaded = 0;
    std::vector<std::string> failures;
    ads.rewarded.onAdLoaded.Add([&](const std::string&, const AdInfo&) { ++loaded; });
    ads.rewarded.onAdLoadFailed.Add([&](const std::string&, const AdError& e) { failures.push_back(e.message); });
    // Each request gets 1.1 s to be answered before the next one. Comparing the whole list then
    // shows one failure per request: three requests, three "No Fill", and no extra or missing
    // callback.
    for (int i = 0; i < 3; ++i) {
        ads.LoadRewardedAd("sample-rewarded-unit");
        Seconds(1.1f);
        EXPECT_FALSE(ads.IsRewardedAdReady("sample-rewarded-unit"));
    }
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(failures, (std::vector<std::string>{"No Fill", "No Fill", "No Fill"}));
}

TEST_F(AppConfigTest, FilesAndTheAnalyticsRootReachTheEngineAndTheServices) {
    AppConfig config;
    config.platformSettingsFile = Write("platform.json", R"({"systemLanguage": "German", "deviceModel": "Phone X"})");
    config.analyticsRoot = "http://127.0.0.1:9";
    ASSERT_TRUE(ApplyAppConfig(config));
    EXPECT_EQ(Platform::deviceModel(), "Phone X");
    EXPECT_EQ(Platform::systemLanguage(), SystemLanguage::German);
    EXPECT_EQ(RequestManager::ApiRoot(), "http://127.0.0.1:9");
    EXPECT_TRUE(AdMediationSdk::Get().settings.fill) << "no SDK file: the stand-ins' defaults";
}

TEST_F(AppConfigTest, AnUnreadableFileFailsNamingItAndAppliesNothing) {
    AppConfig config;
    // This file is valid and would turn fill off. Since the other file is missing, finding fill
    // still on and the API root still empty shows that a failure leaves no half-applied
    // configuration.
    config.sdkSettingsFile = Write("sdk.json", R"({"adMediation": {"fill": false}})");
    config.platformSettingsFile = dataDir() / "missing.json";
    config.analyticsRoot = "http://127.0.0.1:9";
    EXPECT_FALSE(ApplyAppConfig(config));
    EXPECT_TRUE(logs().Contains("missing.json"));
    EXPECT_TRUE(AdMediationSdk::Get().settings.fill);
    EXPECT_EQ(RequestManager::ApiRoot(), "");
}

TEST(AnalyticsRoot, OnlyAnHttpAddressWithAHostAndAValidPortIsAccepted) {
    struct Case {
        const char* root;
        bool accepted;
    };
    // The port rows sit on the limits: 1 and 65535 are accepted, while 0 and 65536 are refused, as
    // is a colon with no digits after it. A path may follow the host, but a query or a user name
    // may not.
    const Case cases[] = {
        {"http://127.0.0.1:8080", true},
        {"https://api.example.com", true},
        {"HTTPS://api.example.com/stats", true},
        {"http://[::1]:443", true},
        {"http://localhost:1", true},
        {"http://localhost:65535/", true},
        {"not a url", false},
        {"ftp://x", false},
        {"http://", false},
        {"https:///path", false},
        {"http://:8080", false},
        {"http://host:0", false},
        {"http://host:99999", false},
        {"http://host:65536", false},
        {"http://host:", false},
        {"http://host:80x", false},
        {"http://host\r\nX-Injected: 1", false},
        {"http://ho st", false},
        {"http://user@host", false},
        {"http://host/?q=1", false},
        {"http://ho_st", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // An empty string means the address is accepted; otherwise it holds the reason, printed
        // when a row fails.
        const std::string fault = AnalyticsRootFault(c.root);
        EXPECT_EQ(fault.empty(), c.accepted) << "'" << c.root << "': " << fault;
    }
}

// The built game names what is wrong with the analytics root and shows its usage, before it plays.
TEST(GameExecutableConfig, ABadAnalyticsRootEndsWithStatusTwoTheReasonAndTheUsage) {
    const std::string output =
        (std::filesystem::temp_directory_path() / "kvtest-analytics-root.txt").string();
    // Each entry carries its own shell quoting. The last one puts a real carriage return and line
    // feed inside the argument; the letter after them matters, because command substitution strips
    // trailing newlines.
    const char* roots[] = {"'ftp://x'", "'http://127.0.0.1:99999'", "\"$(printf 'http://a\r\nb')\""};
    for (const char* root : roots) {
        SCOPED_TRACE(root);
        // The file is truncated on each pass, so the text read back belongs to the current root
        // alone.
        const std::string command =
            std::string(KV_GAME_EXE) + " --headless --analytics-root " + root + " > '" + output + "' 2>&1";
        const int status = std::system(command.c_str());
        // WEXITSTATUS means something only after a normal exit, so this has to be asserted first.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
        std::ifstream in(output);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_NE(text.find("game: --analytics-root: the address"), std::string::npos) << text;
        EXPECT_NE(text.find("usage: game"), std::string::npos) << text;
    }
    std::filesystem::remove(output);
}

// The built game refuses a configuration file it cannot read, before it plays.
TEST(GameExecutableConfig, AnUnreadableSettingsFileEndsWithStatusTwo) {
    const std::string command = std::string(KV_GAME_EXE) + " --sdk-settings /nonexistent/sdk.json > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

// A settings file that is a directory is refused as a missing one is: the same message, the same status.
TEST(GameExecutableConfig, ASettingsPathThatIsADirectoryEndsAsAMissingFileDoes) {
    struct Case {
        const char* name;
        const char* option;  // given the path; none: the content folder's project settings
        const char* label;
        // The two files named by an option end with 2, as a bad command line does; the project
        // settings, found through the content folder, end with 1.
        int status;
    };
    const Case cases[] = {{"SDK settings", "--sdk-settings", "SDK settings", 2},
                          {"platform settings", "--platform-settings", "Platform settings", 2},
                          {"project settings", nullptr, "Project settings", 1}};
    for (const Case& c : cases) {
        for (bool directory : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (directory ? " (a directory)" : " (missing)"));
            kvtest::TempFolder dir;
            const std::filesystem::path assets = dir.path / "assets";
            // Made for every row, so that for the project settings only the file is absent and not
            // the folder around it.
            std::filesystem::create_directories(assets);
            const std::filesystem::path path =
                c.option ? dir.path / "settings.json" : assets / "ProjectSettings.json";
            // In the other pass nothing is created at the path, which gives the missing-file case.
            if (directory) std::filesystem::create_directories(path);
            const std::string arguments = "--data-dir '" + dir.path.string() + "' " +
                                          (c.option ? std::string(c.option) + " '" + path.string() + "'"
                                                    : "--assets-dir '" + assets.string() + "'");
            const kvtest::GameRun run = kvtest::RunGame(arguments, dir.path / "out.txt");
            EXPECT_FALSE(run.signalled) << run.output;
            EXPECT_EQ(run.exitCode, c.status) << run.output;
            // The message must carry the label and the full path as passed, so both passes of a
            // row expect the same text.
            EXPECT_NE(run.output.find(std::string(c.label) + " " + path.string() + ": cannot open the file"),
                      std::string::npos)
                << run.output;
        }
    }
}

// A fixed step too short to ever finish a frame is refused at the start, naming the file and the field.
TEST(GameExecutableConfig, AFixedStepOf1e9StopsWithItsError) {
    kvtest::TempFolder dir;
    const std::filesystem::path assets = dir.path / "assets";
    std::filesystem::create_directories(assets);
    const std::filesystem::path file = assets / "ProjectSettings.json";
    // Valid JSON with a value far under the 0.0001 limit, so the refusal comes from the range
    // check and not from parsing. The message prints the number as 1e-09, not as it is written
    // here.
    std::ofstream(file) << R"({"fixedTimestep": 1e-9})";
    const kvtest::GameRun run =
        kvtest::RunGame("--data-dir '" + dir.path.string() + "' --assets-dir '" + assets.string() + "'",
                        dir.path / "out.txt");
    EXPECT_FALSE(run.signalled) << run.output;
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("Project settings " + file.string() +
                              ": \"fixedTimestep\" must be a number of seconds, at least 0.0001, not 1e-09"),
              std::string::npos)
        << run.output;
}

}  // namespace
