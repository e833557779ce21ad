/*
 * Gives each test its own engine, log capture and temporary data folder, and removes them
 * afterwards. The constructor makes the folder, SetUp starts the engine on it, and the destructor
 * deletes it.
 */
#include "support/EngineTest.h"

#include <cmath>
#include <random>
#include <string>

namespace kvtest {

EngineTest::EngineTest() {
    std::random_device rd;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
    // A slash in a parameterised test's name would split the folder name into nested folders.
    for (char& c : name)
        if (c == '/') c = '_';
    _dataDir = std::filesystem::temp_directory_path() / ("kvtest-" + name + "-" + std::to_string(rd()));
    std::filesystem::create_directories(_dataDir);
}

EngineTest::~EngineTest() {
    // The engine goes before the folder it uses.
    _engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(_dataDir, ec);
}

engine::EngineSettings EngineTest::MakeSettings() {
    engine::EngineSettings s;
    s.dataDir = _dataDir;
    s.randomSeed = 1234;
    s.projectSettingsFile = std::filesystem::path(KV_ASSETS_DIR) / "ProjectSettings.json";
    return s;
}

void EngineTest::SetUp() {
    _logs = std::make_unique<engine::LogCapture>();
    _engine = std::make_unique<engine::Engine>(MakeSettings());
}

void EngineTest::TearDown() {
    _engine.reset();
    _logs.reset();
}

void EngineTest::Seconds(float seconds, float dt) {
    // Rounds, since truncation could lose a frame: 1 second at 0.02 gives 50.
    int frames = static_cast<int>(std::lround(seconds / dt));
    Frames(frames, dt);
}

void EngineTest::RestartEngine() {
    // Without this, the new engine would be constructed while the old one still existed.
    _engine.reset();
    _engine = std::make_unique<engine::Engine>(MakeSettings());
}

}  // namespace kvtest
