// What a running level costs once warmed up: no heap allocation per frame, and the same state, frame by
// frame, for the same seed.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/HeadlessRun.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "game/core/KVBehaviour.h"
#include "game/maps/ResourcesManager.h"
#include "game/progress/DataManager.h"
#include "services/KVBootstrapper.h"
#include "support/AllocationCounter.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class SteadyFrameTest : public kvtest::EngineTest {
protected:
    engine::EngineSettings MakeSettings() override {
        engine::EngineSettings s = EngineTest::MakeSettings();
        // Each run of the game starts from a data folder of its own.
        s.dataDir = dataDir() / ("run" + std::to_string(_run));
        return s;
    }
    void Boot() {
        KVBootstrapper::ExecuteKVManager();
        SceneManager::LoadScene("Game");
        ASSERT_TRUE(KVBehaviour::GAME);
        ASSERT_TRUE(KVBehaviour::RESOURCESMANAGER);
        maps = static_cast<int>(KVBehaviour::RESOURCESMANAGER->mapOrder.size());
    }
    void NextRun() {
        ++_run;
        RestartEngine();
    }
    /// Plays the game with `options` and returns the levels played.
    std::vector<LevelResult> Play(const HeadlessOptions& options) {
        std::FILE* out = std::tmpfile();
        std::vector<LevelResult> results = PlayLevels(engine(), options, out);
        std::fclose(out);
        return results;
    }

    int maps = 0;

private:
    int _run = 0;
};

constexpr int kWarmUpFrames = 30;
constexpr int kSteadyFrames = 300;

// Each sample map is played twice in a row: the first time warms everything up (its first templates,
// sounds, pools), the second time counts the heap allocations of 300 frames of play, from the 30th frame
// of the level on. Disabled until the last per-frame allocations of the sample levels are gone: each
// sound's copy (SoundManager::CreateElement), a recorded sound's source name, a crate piece whose scale
// changes every step (its body is rebuilt), a damaging particle's hit (DamagingParticle), the target
// search (RadiusTargetDetector) and a bomb's blast.
TEST_F(SteadyFrameTest, DISABLED_ALevelAllocatesNothingPerFrameOnceWarmedUp) {
    if (!kvtest::AllocationsCounted()) GTEST_SKIP() << "the sanitizers own the allocator";
    Boot();
    ASSERT_GT(maps, 0);

    struct Probe {
        int map = 0;
        bool measuring = false;  // the map's second play
        int playingFrames = 0;
        uint64_t start = 0;
        std::vector<uint64_t> perFrame;
    };
    Probe probe;
    probe.perFrame.reserve(kSteadyFrames + 1);
    std::vector<std::vector<uint64_t>> measured(static_cast<size_t>(maps));
    for (auto& m : measured) m.reserve(kSteadyFrames);
    uint64_t last = 0;
    Game::States lastState = Game::States::None;

    HeadlessOptions options;
    options.levels = 2 * maps;
    options.afterFrame = [&] {
        const uint64_t now = kvtest::AllocationCount();
        const Game::States state = KVBehaviour::GAME->state();
        if (state == Game::States::Playing) {
            ++probe.playingFrames;
            if (probe.measuring && probe.playingFrames > kWarmUpFrames &&
                probe.playingFrames <= kWarmUpFrames + kSteadyFrames)
                measured[static_cast<size_t>(probe.map)].push_back(now - last);
        } else {
            probe.playingFrames = 0;
        }
        if (state == Game::States::Win && lastState != Game::States::Win) {
            if (!probe.measuring) {
                KVBehaviour::DATAMANAGER->PrevLevel();  // the same map again
            } else {
                ++probe.map;
            }
            probe.measuring = !probe.measuring;
        }
        lastState = state;
        last = kvtest::AllocationCount();
    };
    const std::vector<LevelResult> results = Play(options);
    ASSERT_EQ(static_cast<int>(results.size()), 2 * maps);

    for (int m = 0; m < maps; ++m) {
        SCOPED_TRACE("map " + std::to_string(m));
        const std::vector<uint64_t>& frames = measured[static_cast<size_t>(m)];
        EXPECT_EQ(static_cast<int>(frames.size()), kSteadyFrames) << "the level ended before its steady frames";
        uint64_t total = 0;
        std::string allocating;
        for (size_t i = 0; i < frames.size(); ++i) {
            total += frames[i];
            if (frames[i] && allocating.size() < 200)
                allocating += " frame " + std::to_string(kWarmUpFrames + 1 + static_cast<int>(i)) + ": " +
                              std::to_string(frames[i]) + ";";
        }
        EXPECT_EQ(total, 0u) << "allocations in steady frames:" << allocating;
    }
}

// The poses of every live object, in hierarchy order.
uint64_t StateHash() {
    uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    };
    auto visit = [&](auto& self, const Transform* t) -> void {
        if (!t->gameObject()->activeInHierarchy()) return;
        const glm::vec3 p = t->position();
        const glm::quat q = t->rotation();
        mix(&p, sizeof p);
        mix(&q, sizeof q);
        for (const Transform* c : t->children()) self(self, c);
    };
    for (int s = 0; s < SceneManager::sceneCount(); ++s)
        for (const GameObject* root : SceneManager::GetSceneAt(s).GetRootGameObjects()) visit(visit, root->transform());
    return h;
}

TEST_F(SteadyFrameTest, TwoRunsWithTheSameSeedAreTheSameAtEveryFrame) {
    std::vector<std::vector<uint64_t>> runs(2);
    for (int run = 0; run < 2; ++run) {
        if (run > 0) NextRun();
        Boot();
        HeadlessOptions options;
        options.levels = maps;
        options.mistakes = 0.5f;
        options.seed = 11;
        std::vector<uint64_t>& hashes = runs[static_cast<size_t>(run)];
        options.afterFrame = [&] { hashes.push_back(StateHash()); };
        ASSERT_EQ(static_cast<int>(Play(options).size()), maps);
    }
    ASSERT_GT(runs[0].size(), 100u);
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (size_t i = 0; i < runs[0].size(); ++i) ASSERT_EQ(runs[0][i], runs[1][i]) << "frame " << i;
}

}  // namespace
