#pragma once

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace kvtest {

/// A fresh engine per test: seeded random, a temporary data folder, captured logs and frame helpers.
class EngineTest : public ::testing::Test {
protected:
    EngineTest();
    ~EngineTest() override;

    /// Settings used for the engine (the project's own settings file among them); override `MakeSettings`
    /// to change them before it is created.
    virtual engine::EngineSettings MakeSettings();
    void SetUp() override;
    void TearDown() override;

    engine::Engine& engine() { return *_engine; }
    const std::filesystem::path& dataDir() const { return _dataDir; }
    engine::LogCapture& logs() { return *_logs; }

    void Frame(float dt = 0.02f) { _engine->Frame(dt); }
    void Frames(int n, float dt = 0.02f) { _engine->Frames(n, dt); }
    /// Runs frames of `dt` until `seconds` of real time have passed (rounded to whole frames).
    void Seconds(float seconds, float dt = 0.02f);
    /// Runs frames of `dt` until `done` holds, at most `maxFrames` of them; false when it never held, so
    /// that a fault fails the test instead of hanging it.
    template <class Done>
    bool FramesUntil(Done done, int maxFrames, float dt = 0.02f) {
        for (int i = 0; i < maxFrames && !done(); ++i) Frame(dt);
        return done();
    }
    /// Destroys the engine and starts a new one on the same data folder (a restart of the game).
    void RestartEngine();

private:
    std::filesystem::path _dataDir;
    std::unique_ptr<engine::LogCapture> _logs;
    std::unique_ptr<engine::Engine> _engine;
};

}  // namespace kvtest
