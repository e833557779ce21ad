// The game, headless: boots the services hub, loads the game scene and lets the autopilot play it
// through the simulated touch screen, printing one line per state change and a summary per level.

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ContentChecks.h"
#include "app/HeadlessRun.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "game/core/KVBehaviour.h"
#include "game/flow/Game.h"
#include "game/progress/DataManager.h"
#include "services/KVBootstrapper.h"

namespace {

struct Options {
    std::filesystem::path dataDir;
    std::filesystem::path assetsDir;
    HeadlessOptions run;
};

// The whole text must be the number: "3x" or "" is a bad value, not 3 or 0.
template <class T>
bool ParseNumber(const char* text, T& value) {
    const char* end = text + std::strlen(text);
    const auto [last, error] = std::from_chars(text, end, value);
    return error == std::errc() && last == end && last != text;
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(arg, "--data-dir") == 0 && hasValue) {
            options.dataDir = argv[++i];
        } else if (std::strcmp(arg, "--assets-dir") == 0 && hasValue) {
            options.assetsDir = argv[++i];
            std::error_code ec;
            if (!std::filesystem::is_directory(options.assetsDir, ec)) return false;
        } else if (std::strcmp(arg, "--levels") == 0 && hasValue) {
            if (!ParseNumber(argv[++i], options.run.levels) || options.run.levels < 1) return false;
        } else if (std::strcmp(arg, "--max-level-seconds") == 0 && hasValue) {
            if (!ParseNumber(argv[++i], options.run.maxLevelSeconds) || !(options.run.maxLevelSeconds > 0.0f))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// Content faults stop the game before its first frame, with one line each.
bool ReportFaults(const std::vector<std::string>& faults) {
    for (const std::string& fault : faults) std::fprintf(stderr, "game: %s\n", fault.c_str());
    return !faults.empty();
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(
            stderr, "usage: game [--levels N] [--data-dir DIR] [--assets-dir DIR] [--max-level-seconds S]\n");
        return 2;
    }

    engine::EngineSettings settings;
    settings.dataDir = options.dataDir;
    settings.assetsDir = options.assetsDir;
    engine::Engine engine(settings);

    KVBootstrapper::ExecuteKVManager();
    if (ReportFaults(ContentChecks::Services())) return 1;
    engine::SceneManager::LoadScene("Game");
    if (ReportFaults(ContentChecks::GameScene())) return 1;

    const std::vector<LevelResult> results = PlayLevels(engine, options.run, stdout);
    int won = 0, lost = 0;
    for (const LevelResult& r : results) {
        if (r.result == Game::States::Win) ++won;
        if (r.result == Game::States::Lose) ++lost;
    }
    const bool complete = won + lost == options.run.levels;
    std::printf("summary: %d of %d levels played, %d won, %d lost; saved level %d\n", won + lost,
                options.run.levels, won, lost,
                KVBehaviour::DATAMANAGER ? KVBehaviour::DATAMANAGER->GetLevel() : 0);
    return complete ? 0 : 1;
}
