// What a running level costs: no heap allocation per frame from its first play on, and the same state,
// frame by frame, for the same seed.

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

// Heap allocations in 300 steady frames of each level played, each from the 30th frame of the level on.
class SteadyFrameCounter {
public:
    explicit SteadyFrameCounter(int levels) : _levels(static_cast<size_t>(levels)) {
        for (auto& l : _levels) l.reserve(kSteadyFrames);
    }
    /// For `HeadlessOptions::afterFrame`.
    void AfterFrame() {
        const uint64_t now = kvtest::AllocationCount();
        if (KVBehaviour::GAME->state() == Game::States::Playing) {
            if (_playingFrames++ == 0) ++_level;
            if (_level <= static_cast<int>(_levels.size())) {
                std::vector<uint64_t>& frames = _levels[static_cast<size_t>(_level - 1)];
                if (_playingFrames > kWarmUpFrames && frames.size() < static_cast<size_t>(kSteadyFrames))
                    frames.push_back(now - _last);
            }
        } else {
            _playingFrames = 0;
        }
        _last = kvtest::AllocationCount();
    }
    /// Expects `kSteadyFrames` frames of the `index`th level counted, none allocating.
    void ExpectNoneAllocated(size_t index) const {
        const std::vector<uint64_t>& frames = _levels[index];
        EXPECT_EQ(static_cast<int>(frames.size()), kSteadyFrames);
        uint64_t total = 0;
        std::string allocating;
        for (size_t f = 0; f < frames.size(); ++f) {
            total += frames[f];
            if (frames[f] && allocating.size() < 200)
                allocating += " frame " + std::to_string(kWarmUpFrames + 1 + static_cast<int>(f)) + ": " +
                              std::to_string(frames[f]) + ";";
        }
        EXPECT_EQ(total, 0u) << "allocations in steady frames:" << allocating;
    }

private:
    std::vector<std::vector<uint64_t>> _levels;
    int _level = 0;  // levels begun
    int _playingFrames = 0;
    uint64_t _last = 0;
};

// The first play of each sample map, with nothing played before it: whatever its pieces and the
// character's abilities copy, play or record for the first time was readied when the map loaded (or when
// the character got its weapon). Each map is played in a game of its own, right after the boot and the
// first home screen, and all of them in a row in one game.
TEST_F(SteadyFrameTest, TheFirstPlayOfEveryMapAllocatesNothingPerFrame) {
    if (!kvtest::AllocationsCounted()) GTEST_SKIP() << "the sanitizers own the allocator";
    Boot();
    ASSERT_GT(maps, 0);
    for (int m = 0; m < maps; ++m) {
        SCOPED_TRACE("a game for map " + std::to_string(m) + " alone");
        if (m > 0) {
            NextRun();
            Boot();
        }
        for (int i = 0; i < m; ++i) KVBehaviour::DATAMANAGER->NextLevel();
        SteadyFrameCounter counter(1);
        HeadlessOptions options;
        options.afterFrame = [&] { counter.AfterFrame(); };
        const std::vector<LevelResult> results = Play(options);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results.front().level, m + 1);
        EXPECT_EQ(results.front().result, Game::States::Win);
        counter.ExpectNoneAllocated(0);
    }

    SCOPED_TRACE("every map in a row in one game");
    NextRun();
    Boot();
    SteadyFrameCounter counter(maps);
    HeadlessOptions options;
    options.levels = maps;
    options.afterFrame = [&] { counter.AfterFrame(); };
    const std::vector<LevelResult> results = Play(options);
    ASSERT_EQ(static_cast<int>(results.size()), maps);
    for (int m = 0; m < maps; ++m) {
        SCOPED_TRACE("map " + results[static_cast<size_t>(m)].map);
        EXPECT_EQ(results[static_cast<size_t>(m)].result, Game::States::Win);
        counter.ExpectNoneAllocated(static_cast<size_t>(m));
    }
}

// Each sample map is played once to warm everything up (its first templates, sounds, pools), then again
// to count the heap allocations of 300 steady frames of play, each from the 30th frame of its level on. A
// map whose level ends sooner is played again, until its 300 frames are counted. A warm-up's win may unlock
// a weapon, so a measured play can be the first to use the copies its abilities readied.
TEST_F(SteadyFrameTest, ALevelAllocatesNothingPerFrameOnceWarmedUp) {
    if (!kvtest::AllocationsCounted()) GTEST_SKIP() << "the sanitizers own the allocator";
    Boot();
    ASSERT_GT(maps, 0);

    struct Frame {
        int levelFrame = 0;  // playing frames since its level began
        uint64_t allocations = 0;
    };
    struct Probe {
        int map = 0;
        bool measuring = false;  // the map's plays after its warm-up
        int playingFrames = 0;
    };
    Probe probe;
    std::vector<std::vector<Frame>> measured(static_cast<size_t>(maps));
    for (auto& m : measured) m.reserve(kSteadyFrames);
    uint64_t last = 0;
    Game::States lastState = Game::States::None;

    // A warm-up and at most two measured plays per map; levels left over play on unmeasured.
    HeadlessOptions options;
    options.levels = 3 * maps;
    options.afterFrame = [&] {
        const uint64_t now = kvtest::AllocationCount();
        const Game::States state = KVBehaviour::GAME->state();
        const bool mapsLeft = probe.map < maps;
        if (state == Game::States::Playing) {
            ++probe.playingFrames;
            if (mapsLeft && probe.measuring && probe.playingFrames > kWarmUpFrames) {
                std::vector<Frame>& frames = measured[static_cast<size_t>(probe.map)];
                if (frames.size() < static_cast<size_t>(kSteadyFrames))
                    frames.push_back({probe.playingFrames, now - last});
            }
        } else {
            probe.playingFrames = 0;
        }
        if (mapsLeft && state == Game::States::Win && lastState != Game::States::Win) {
            if (!probe.measuring) {
                KVBehaviour::DATAMANAGER->PrevLevel();  // the same map again, measured
                probe.measuring = true;
            } else if (measured[static_cast<size_t>(probe.map)].size() < static_cast<size_t>(kSteadyFrames)) {
                KVBehaviour::DATAMANAGER->PrevLevel();  // a short level: once more
            } else {
                ++probe.map;
                probe.measuring = false;
            }
        }
        lastState = state;
        last = kvtest::AllocationCount();
    };
    const std::vector<LevelResult> results = Play(options);
    ASSERT_EQ(static_cast<int>(results.size()), 3 * maps);
    ASSERT_EQ(probe.map, maps) << "maps left unmeasured";

    for (int m = 0; m < maps; ++m) {
        SCOPED_TRACE("map " + std::to_string(m));
        const std::vector<Frame>& frames = measured[static_cast<size_t>(m)];
        EXPECT_EQ(static_cast<int>(frames.size()), kSteadyFrames);
        uint64_t total = 0;
        std::string allocating;
        for (const Frame& frame : frames) {
            total += frame.allocations;
            if (frame.allocations && allocating.size() < 200)
                allocating += " frame " + std::to_string(frame.levelFrame) + ": " +
                              std::to_string(frame.allocations) + ";";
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

// Two runs of the same levels from the same saved level with the same seed: the state hash of every
// frame. The sample maps are split in two halves, each a test of its own, to keep each under the time
// limit of the sanitizer build.
class SteadyFrameTwoRunsTest : public SteadyFrameTest {
protected:
    void ExpectTwoRunsAreTheSame(bool secondHalf) {
        std::vector<std::vector<uint64_t>> runs(2);
        for (int run = 0; run < 2; ++run) {
            if (run > 0) NextRun();
            Boot();
            const int half = maps / 2;
            if (secondHalf)
                for (int i = 0; i < half; ++i) KVBehaviour::DATAMANAGER->NextLevel();
            HeadlessOptions options;
            options.levels = secondHalf ? maps - half : half;
            options.mistakes = 0.5f;
            options.seed = 11;
            std::vector<uint64_t>& hashes = runs[static_cast<size_t>(run)];
            options.afterFrame = [&] { hashes.push_back(StateHash()); };
            const std::vector<LevelResult> played = Play(options);
            ASSERT_EQ(static_cast<int>(played.size()), options.levels);
            EXPECT_EQ(played.front().level, secondHalf ? half + 1 : 1);
        }
        ASSERT_GT(runs[0].size(), 100u);
        ASSERT_EQ(runs[0].size(), runs[1].size());
        for (size_t i = 0; i < runs[0].size(); ++i) ASSERT_EQ(runs[0][i], runs[1][i]) << "frame " << i;
    }
};

TEST_F(SteadyFrameTwoRunsTest, TheFirstHalfOfTheMapsIsTheSameAtEveryFrame) {
    ExpectTwoRunsAreTheSame(false);
}
TEST_F(SteadyFrameTwoRunsTest, TheSecondHalfOfTheMapsIsTheSameAtEveryFrame) {
    ExpectTwoRunsAreTheSame(true);
}

}  // namespace
