// Frames per second of the desktop window on this machine's renderer (Mesa's software one under a
// virtual display): each sample map played from its start to its end by the autopilot in a phone-sized
// window, the whole frame timed (events, the engine's frame, drawing, the buffer swap). Target: 60 fps.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "BenchMode.h"
#include "app/window/GameWindow.h"
#include "app/window/WindowRun.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/core/KVBehaviour.h"
#include "game/flow/Game.h"
#include "services/KVBootstrapper.h"
#include "support/XvfbDisplay.h"

using namespace engine;

namespace {

// Bounds both the wait for play and the timed part at 7200 frames each, so a level that never ends
// can't hang the run.
constexpr int kMaxFrames = 60 * 120;

// Frames played in a smoke run, from the level's start.
constexpr int kSmokeFrames = 60;

// The error_code overload gives an empty range when the directory can't be opened, so a missing
// one counts as 0 maps.
int SampleMapCount() {
    int count = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(KV_ASSETS_DIR) / "Resources/Maps", ec)) {
        const std::string name = entry.path().filename().string();
        // Each test adds 0 or 1: "Map3.json" counts, "Map3.json.bak" doesn't, as its extension is
        // ".bak".
        count += name.rfind("Map", 0) == 0 && entry.path().extension() == ".json";
    }
    return count;
}

void BM_WindowLevel(benchmark::State& state) {
    std::string why;
    if (!kvtest::XvfbDisplay::Start(&why)) {
        state.SkipWithError(("no virtual display: " + why).c_str());
        return;
    }
    setenv("DISPLAY", kvtest::XvfbDisplay::Name().c_str(), 1);
    // The level number in the name keeps the data of different levels apart.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kvbench-window-" + std::to_string(state.range(0)));
    for (auto _ : state) {
        // Has to come before the engine is built, so that nothing saved by an earlier run is there
        // to read.
        std::filesystem::remove_all(dir);
        EngineSettings settings;
        settings.dataDir = dir;
        settings.projectSettingsFile = "ProjectSettings.json";
        Engine engine(settings);
        PlayerPrefs::SetInt("LEVEL1", static_cast<int>(state.range(0)));
        KVBootstrapper::ExecuteKVManager();
        SceneManager::LoadScene("Game");
        if (!KVBehaviour::GAME) {
            state.SkipWithError("the game scene did not load");
            return;
        }
        GameWindow window(engine);
        WindowSettings ws;
        ws.width = 416;
        ws.height = 896;
        // With vsync on, the swap could wait for the display and cap the measured rate.
        ws.vsync = false;
        ws.audio = false;
        ws.mouseAsTouch = false;
        if (!window.Open(ws, &why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        WindowSession session(engine, window, true, nullptr);
        session.autopilot()->goOn = false;
        // Untimed lead-in. If play isn't reached within the cap, the timed loop below runs no
        // frames and the level is reported as not started.
        for (int i = 0; i < kMaxFrames && KVBehaviour::GAME->state() != Game::States::Playing; ++i) {
            session.Step(WindowSession::AUTOPILOT_FRAME);
            window.Present();
        }
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        double worst = 0.0;
        int frames = 0;
        const int maxFrames = kvbench::Smoke() ? kSmokeFrames : kMaxFrames;
        for (; frames < maxFrames && KVBehaviour::GAME->state() == Game::States::Playing; ++frames) {
            const auto before = Clock::now();
            session.Step(WindowSession::AUTOPILOT_FRAME);
            window.Present();
            // Waits until the GL commands are carried out; without it a frame's time could cover
            // little more than queueing them.
            glFinish();
            worst = std::max(worst, std::chrono::duration<double>(Clock::now() - before).count());
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (frames == 0) {
            state.SkipWithError("the level did not start");
            return;
        }
        // Only the played frames count as the iteration's time; the engine, scene and window
        // set-up above stays out of it.
        state.SetIterationTime(seconds);
        // 600 frames in 8 seconds give 75. The lower bound keeps the division off zero.
        state.counters["fps"] = frames / std::max(seconds, 1e-9);
        state.counters["worst_ms"] = worst * 1000.0;
        state.counters["frames"] = frames;
        // The label tells how play stopped: a label still saying Playing means the frame cap ended
        // it.
        state.SetLabel(ToString(KVBehaviour::GAME->state()));
    }
    std::filesystem::remove_all(dir);
}

// Runs during static initialisation, which puts the benchmarks in the library's list before main
// starts.
const bool kRegistered = [] {
    auto* b = benchmark::RegisterBenchmark("BM_WindowLevel", BM_WindowLevel);
    b->ArgName("level")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    // At least level 1 is registered, even when no map is found.
    const int levels = kvbench::Smoke() ? 1 : std::max(1, SampleMapCount());
    for (int level = 1; level <= levels; ++level) b->Arg(level);
    return true;
}();

}  // namespace
