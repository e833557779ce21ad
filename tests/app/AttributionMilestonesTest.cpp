/*
 * Checks that the attribution SDK gets one event at the twentieth launch and one at the third
 * level won, and neither earlier. The test seeds the saved launch count, starts the game
 * repeatedly with an engine restart in between, then plays three levels in the last run. The
 * events are read back from the SDK call log, and the level runner writes its output to a
 * temporary file.
 */
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/HeadlessRun.h"
#include "engine/core/Scene.h"
#include "engine/sdk/SdkLog.h"
#include "game/foundation/ADataManager.h"
#include "game/core/KVBehaviour.h"
#include "services/KVBootstrapper.h"
#include "services/KVManager.h"
#include "services/bridges/MmpManager.h"
#include "services/data/KVDataManager.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

/// The game started as the app starts it, launch after launch on one data folder.
class AttributionMilestonesTest : public kvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        out = std::tmpfile();
    }
    void TearDown() override {
        if (out) std::fclose(out);
        EngineTest::TearDown();
    }
    void Launch() {
        KVBootstrapper::ExecuteKVManager();
        SceneManager::LoadScene("Game");
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(KVBehaviour::GAME);
    }
    /// The events the attribution stand-in was sent in this run, in order.
    static std::vector<std::string> AttributionEvents() {
        std::vector<std::string> events;
        for (const SdkCall& call : SdkLog::Get().calls())
            if (call.sdk == "Attribution" && call.call == "SendEvent") events.push_back(call.detail);
        return events;
    }
    static bool Sent(const std::string& event) {
        const std::vector<std::string> events = AttributionEvents();
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    void PlayLevel(Game::States expected) {
        HeadlessOptions options;
        const std::vector<LevelResult> results = PlayLevels(engine(), options, out);
        ASSERT_EQ(results.size(), 1u);
        ASSERT_EQ(results[0].result, expected);
    }

    std::FILE* out = nullptr;
};

TEST_F(AttributionMilestonesTest, TheTwentiethLaunchAndTheThirdLevelWonReachTheAttributionSdk) {
    ADataManager::SetInt(KVDataManager::PLAYER_LAUNCH_COUNT, 17);  // an installation launched 17 times
    // Each launch raises the saved count by one: 17 becomes 18, then 19, both short of the
    // milestone.
    for (int launch = 18; launch < 20; ++launch) {
        Launch();
        Seconds(0.3f);
        ASSERT_EQ(KVManager::instance->GetPlayerLaunchCount(), launch);
        ASSERT_TRUE(KVManager::instance->mmpManager()->IsInit()) << "the ad SDK started the attribution layer";
        EXPECT_FALSE(Sent("20_game_launch")) << "launch " << launch;
        RestartEngine();
    }

    Launch();
    for (int level = 1; level <= 3; ++level) {
        // Checked with zero, one and two levels won, so only the third win is left to trigger the
        // event.
        EXPECT_EQ(Sent("3_level_reached"), false) << "before level " << level << " is won";
        PlayLevel(Game::States::Win);
    }
    EXPECT_EQ(KVManager::instance->GetPlayerLaunchCount(), 20);
    // Comparing the whole list also proves that each event went out once, in this order, with no
    // other event in this run.
    EXPECT_EQ(AttributionEvents(), (std::vector<std::string>{"20_game_launch", "3_level_reached"}));
}

}  // namespace
