#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/HeadlessRun.h"
#include "engine/core/Scene.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/core/KVBehaviour.h"
#include "game/maps/ResourcesManager.h"
#include "game/progress/DataManager.h"
#include "services/KVBootstrapper.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class HeadlessRunTest : public kvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        KVBootstrapper::ExecuteKVManager();
        SceneManager::LoadScene("Game");
        ASSERT_TRUE(KVBehaviour::GAME);
        out = std::tmpfile();
    }
    void TearDown() override {
        if (out) std::fclose(out);
        EngineTest::TearDown();
    }
    std::string Output() const {
        std::rewind(out);
        std::string text;
        char buf[512];
        while (std::fgets(buf, sizeof buf, out)) text += buf;
        return text;
    }

    std::FILE* out = nullptr;
};

TEST_F(HeadlessRunTest, FirstLevelEndsAndAWinRaisesTheSavedLevel) {
    HeadlessOptions options;
    const std::vector<LevelResult> results = PlayLevels(engine(), options, out);
    ASSERT_EQ(results.size(), 1u);
    const LevelResult& r = results[0];
    EXPECT_EQ(r.level, 1);
    ASSERT_TRUE(r.result == Game::States::Win || r.result == Game::States::Lose) << Output();
    EXPECT_GT(r.time, 0.0f);
    EXPECT_GT(r.distance, 10.0f);
    EXPECT_EQ(PlayerPrefs::GetInt("LEVEL1", 1), r.result == Game::States::Win ? 2 : 1);

    const std::string text = Output();
    EXPECT_NE(text.find("Home"), std::string::npos);
    EXPECT_NE(text.find("Playing"), std::string::npos);
    EXPECT_NE(text.find("level 1: "), std::string::npos);
}

// Every sample map, played in level order, is won by the autopilot.
TEST_F(HeadlessRunTest, EverySampleMapIsWon) {
    ASSERT_TRUE(KVBehaviour::RESOURCESMANAGER);
    HeadlessOptions options;
    options.levels = static_cast<int>(KVBehaviour::RESOURCESMANAGER->mapOrder.size());
    const std::vector<LevelResult> results = PlayLevels(engine(), options, out);
    ASSERT_EQ(static_cast<int>(results.size()), options.levels) << Output();
    for (const LevelResult& r : results)
        EXPECT_EQ(r.result, Game::States::Win) << "level " << r.level << "\n" << Output();
    EXPECT_EQ(KVBehaviour::DATAMANAGER->GetLevel(), options.levels + 1);
}

TEST_F(HeadlessRunTest, ALevelOutOfTimeEndsTheRunIncomplete) {
    HeadlessOptions options;
    options.maxLevelSeconds = 0.5f;
    const std::vector<LevelResult> results = PlayLevels(engine(), options, out);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].result, Game::States::Playing);
}

// The built game, run as `make run` runs it, on a fresh data folder.
TEST(GameExecutable, PlaysTheFirstLevelAndAWinRaisesTheSavedLevel) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kvtest-game-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path output = dir / "out.txt";
    const std::string command = std::string(KV_GAME_EXE) + " --data-dir '" + (dir / "data").string() +
                                "' > '" + output.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);

    std::ifstream in(output);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("summary: 1 of 1 levels played"), std::string::npos) << text;
    const bool won = text.find("level 1: Win") != std::string::npos;
    EXPECT_TRUE(won || text.find("level 1: Lose") != std::string::npos) << text;

    ASSERT_TRUE(std::filesystem::exists(dir / "data" / "prefs.sqlite"));
    {
        EngineSettings settings;
        settings.dataDir = dir / "data";
        engine::Engine next(settings);
        EXPECT_EQ(PlayerPrefs::GetInt("LEVEL1", 1), won ? 2 : 1);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
