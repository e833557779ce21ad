/*
 * Checks how the hub object comes up, fills its manager slots, turns a second hub away and drives
 * launch and game reporting. Tests set the platform, configuration and saved values first and then
 * call StartHub, because the hub acts on them while waking. Launch counting waits for a first
 * frame, so assertions about it run a frame beforehand. Game reports are followed through three
 * places: the analytics session, the analytics SDK and the attribution events.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "game/foundation/ADataManager.h"
#include "services/KVBootstrapper.h"
#include "services/KVConfig.h"
#include "services/KVManager.h"
#include "services/abtesting/ABTestingManager.h"
#include "services/ads/Ads.h"
#include "services/ads/AdsManager.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/analytics/RequestManager.h"
#include "services/bridges/FBManager.h"
#include "services/bridges/MmpManager.h"
#include "services/consent/GdprManager.h"
#include "services/consent/NoInternetManager.h"
#include "services/consent/PushNotificationManager.h"
#include "services/data/KVDataManager.h"
#include "services/haptics/VibrationManager.h"
#include "services/i18n/I18nManager.h"
#include "services/settings/SettingManager.h"
#include "services/sound/SoundManager.h"
#include "support/ServicesTest.h"

using namespace engine;

namespace {

using HubTest = kvtest::ServicesTest;

// The fixed order lets two snapshots be compared with ==, so a slot that was replaced or emptied
// shows up as a difference. A manager added to the hub has to be added here too, or these tests
// will not notice it.
std::vector<BaseManager*> Slots(const KVManager& hub) {
    return {hub.abTestingManager(), hub.adsManager(),        hub.analyticsManager(),
            hub.fbManager(),        hub.gdprManager(),       hub.i18nManager(),
            hub.mmpManager(),       hub.noInternetManager(), hub.pushNotificationManager(),
            hub.requestManager(),   hub.settingManager(),    hub.soundManager(),
            hub.vibrationManager(), hub.dataManager()};
}

TEST_F(HubTest, BootstrapMakesOnePersistentHubWithEverySlotFilled) {
    KVManager* hub = StartHub();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(BaseManager::KVMANAGER.get(), hub);
    EXPECT_TRUE(logs().Contains("[KV] KVManager : Initialize !"));
    for (BaseManager* slot : Slots(*hub)) {
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->transform()->parent(), hub->transform()) << slot->gameObject()->name();
    }
    // The smart reference has to be valid before the next line reads through it, hence ASSERT
    // rather than EXPECT.
    ASSERT_TRUE(BaseManager::CROSSPROMO);
    EXPECT_FLOAT_EQ(BaseManager::CROSSPROMO->button->transform()->localPosition().x, -10000.0f);

    // The stub loader accepts whatever scene name it gets, so the load needs no real scene data.
    SceneManager::SetSceneLoader([](Scene&, std::string_view) { return true; });
    SceneManager::LoadScene("Next");
    Frame();
    EXPECT_EQ(KVManager::instance.get(), hub) << "the hub survives scene loads";
    EXPECT_NE(hub->soundManager(), nullptr);
}

// Looks at root objects in the loaded scenes, so a hub placed under a parent would not be counted.
// Objects already destroyed are skipped, which lets a duplicate stop counting without waiting for
// a frame.
int HubObjects() {
    int count = 0;
    for (int i = 0; i < SceneManager::sceneCount(); ++i)
        for (GameObject* root : SceneManager::GetSceneAt(i).GetRootGameObjects())
            if (IsAlive(root) && root->GetComponent<KVManager>()) ++count;
    return count;
}

TEST_F(HubTest, DuplicateHubDestroysItselfAndTheFirstKeepsItsSlots) {
    KVManager* first = StartHub();
    std::vector<BaseManager*> before = Slots(*first);

    // No frame runs between this call and the checks below, so the second hub has to remove itself
    // during its own startup.
    KVBootstrapper::ExecuteKVManager();
    EXPECT_EQ(HubObjects(), 1) << "the duplicate is gone at once";
    EXPECT_EQ(KVManager::instance.get(), first);
    EXPECT_EQ(BaseManager::KVMANAGER.get(), first);
    EXPECT_EQ(Slots(*first), before) << "the duplicate's managers never woke";
    // Launches are counted on a hub's first frame; these frames would expose a second count from
    // the duplicate.
    Frames(2);
    EXPECT_EQ(first->GetPlayerLaunchCount(), 1) << "only the first hub counts the launch";
}

// One build flavour: the platform flags to set, plus testBuild, the answer expected from them.
struct BuildCase {
    const char* name;
    bool editor;
    InstallMode installMode;
    bool debugBuild;
    bool testBuild;
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const BuildCase& c, std::ostream* os) {
    *os << c.name;
}

class HubBuildTest : public kvtest::ServicesTest, public ::testing::WithParamInterface<BuildCase> {};

TEST_P(HubBuildTest, ReleaseSwitchesDebugLogsOffForTheRun) {
    const BuildCase& c = GetParam();
    PlatformSettings& platform = Platform::settings();
    platform.isEditor = c.editor;
    platform.installMode = c.installMode;
    platform.isDebugBuild = c.debugBuild;
    // Both switches start out on, so finding them off afterwards proves that the hub cleared them.
    // They must be set before StartHub, which is when the hub decides.
    config().activeLogs = static_cast<KVConfig::KVLogCategories>(3);
    config().ABDebugLog = true;

    EXPECT_EQ(KVManager::IsTestBuild(), c.testBuild);
    StartHub();
    EXPECT_EQ(static_cast<int>(hub()->kvConfig->activeLogs), c.testBuild ? 3 : 0);
    EXPECT_EQ(hub()->kvConfig->ABDebugLog, c.testBuild);
    // The sound tables load while the hub wakes, after it set the switches for the run.
    EXPECT_EQ(logs().Count(LogLevel::Info, "[KV - Ressource Loader] [Sounds/Effects] : "),
              c.testBuild ? 1 : 0);
}

// Editor, developer install and debug flag each make a test build by themselves; StoreRelease has
// none of them. The names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Builds, HubBuildTest,
                         ::testing::Values(BuildCase{"StoreRelease", false, InstallMode::Store, false, false},
                                           BuildCase{"Editor", true, InstallMode::Editor, false, true},
                                           BuildCase{"DeveloperInstall", false, InstallMode::DeveloperBuild,
                                                     false, true},
                                           BuildCase{"DebugFlag", false, InstallMode::Store, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HubTest, GameStartAndFinishReports) {
    KVManager* hub = StartHub();
    Frame();
    // Held by reference, so the later checks see each change the hub makes to the session.
    AnalyticsManager::SessionData& session = hub->analyticsManager()->GetSession();

    hub->OnGameFinished(true, 0);
    EXPECT_EQ(AnalyticsSdk::Get().Count("kv_level_finished"), 0) << "a finish without a start is ignored";

    hub->OnGameStarted(3);
    Frames(5);
    // Level 4 is refused because level 3 is still running: the current level stays 3 and the game
    // count stays 1.
    hub->OnGameStarted(4);
    EXPECT_TRUE(hub->HasGameStarted());
    EXPECT_EQ(hub->currentLevel(), 3) << "a second start is ignored";
    EXPECT_EQ(hub->dataManager()->GetPlayerGameCount(), 1);
    ASSERT_EQ(session.games.size(), 1u);

    ADataManager::SetInt("LEVEL", 9);  // the saved level moves on; the hub reports the one it started
    hub->OnGameFinished(true, 0);
    EXPECT_FALSE(hub->HasGameStarted());
    EXPECT_EQ(session.games[0]->status, "WIN");
    EXPECT_EQ(session.games[0]->level, 3);
    EXPECT_EQ(session.nb_win, 1);
    // Finishing brings nb_start back to 0; at the end of the test it is 1 again, for the one game
    // left open.
    EXPECT_EQ(session.nb_start, 0);
    EXPECT_EQ(attributionEvents(), std::vector<std::string>{"3_level_reached"});
    EXPECT_EQ(AnalyticsSdk::Get().Count("kv_3_level_reached"), 1);
    EXPECT_EQ(AnalyticsSdk::Get().Count("kv_level_finished"), 1);

    hub->OnGameFinished(false, 0);
    EXPECT_EQ(AnalyticsSdk::Get().Count("kv_level_finished"), 1) << "a second finish is ignored";

    // A revive: a lost game, then a new one.
    hub->OnGameStarted(4);
    hub->OnGameFinished(false, 0);
    hub->OnGameStarted(4);
    // One game at level 3 and two at level 4 make 3; the refused start added nothing.
    EXPECT_EQ(hub->dataManager()->GetPlayerGameCount(), 3);
    EXPECT_EQ(session.nb_lose, 1);
    EXPECT_EQ(session.nb_start, 1);
    EXPECT_EQ(AnalyticsSdk::Get().Count("kv_level_finished"), 2);
}

TEST_F(HubTest, FirstLaunchCountsOnceForTheWholeRun) {
    KVManager* hub = StartHub();
    EXPECT_EQ(hub->GetPlayerLaunchCount(), 0) << "counted at the hub's first frame";
    Frame();
    EXPECT_EQ(hub->GetPlayerLaunchCount(), 1);
    EXPECT_TRUE(hub->IsFirstTimeAppLaunched());
    Frames(50);
    EXPECT_TRUE(hub->IsFirstTimeAppLaunched());

    // The launch count survives the restart, so the second run reaches 2 and no longer passes for
    // a first launch.
    RestartEngine();
    hub = StartHub();
    Frame();
    EXPECT_EQ(hub->GetPlayerLaunchCount(), 2);
    EXPECT_FALSE(hub->IsFirstTimeAppLaunched());
}

class LaunchEventTest : public kvtest::ServicesTest, public ::testing::WithParamInterface<int> {};

TEST_P(LaunchEventTest, TwentiethLaunchSendsItsEventOnceTheAttributionLayerIsUp) {
    const int launch = GetParam();
    // One less than the wanted number is saved, because the hub adds one on its first frame: 19
    // saved becomes launch 20.
    ADataManager::SetInt(KVDataManager::PLAYER_LAUNCH_COUNT, launch - 1);
    KVManager* hub = StartHub();
    Frames(3);
    ASSERT_EQ(hub->GetPlayerLaunchCount(), launch);
    EXPECT_TRUE(attributionEvents().empty()) << "nothing before the attribution layer starts";

    hub->mmpManager()->Init();
    Frames(3);
    const std::vector<std::string> expected =
        launch == 20 ? std::vector<std::string>{"20_game_launch"} : std::vector<std::string>{};
    EXPECT_EQ(attributionEvents(), expected);
    EXPECT_FALSE(hub->dataManager()->IsMmpEventSent("20_game_launch")) << "no milestone flag for it";
}

// The neighbours 19 and 21 show that the event belongs to launch 20 exactly and not to later
// launches as well.
INSTANTIATE_TEST_SUITE_P(Launches, LaunchEventTest, ::testing::Values(19, 20, 21));

}  // namespace
