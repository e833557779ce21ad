// The game, headless: boots the services hub, loads the game scene and runs its frames, printing one
// line per state change. Until the home screen has its play button, the run presses play itself after
// a second at Home.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/flow/Game.h"
#include "game/progress/DataManager.h"
#include "services/KVBootstrapper.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Options {
    std::filesystem::path dataDir;
    float seconds = 30.0f;
};

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(arg, "--data-dir") == 0 && hasValue) {
            options.dataDir = argv[++i];
        } else if (std::strcmp(arg, "--seconds") == 0 && hasValue) {
            options.seconds = std::strtof(argv[++i], nullptr);
        } else {
            std::fprintf(stderr, "usage: game [--data-dir DIR] [--seconds S]\n");
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) return 2;

    engine::EngineSettings settings;
    settings.dataDir = options.dataDir;
    engine::Engine engine(settings);

    KVBootstrapper::ExecuteKVManager();
    engine::SceneManager::LoadScene("Game");
    engine::Ref<Game> game = KVBehaviour::GAME;
    if (!game) {
        std::fprintf(stderr, "game: the scene \"Game\" has no Game\n");
        return 1;
    }
    game->onStateChange.Add([](Game::States state) {
        std::printf("%7.2f s  %-7s level %d\n", engine::Time::time(), ToString(state),
                    KVBehaviour::DATAMANAGER->GetLevel());
        std::fflush(stdout);
    });

    bool pressedPlay = false;
    while (engine::Time::time() < options.seconds && !engine.quitRequested()) {
        engine.Frame(kFrame);
        if (!game) return 1;
        const Game::States state = game->state();
        if (state == Game::States::Win || state == Game::States::Lose) break;
        if (!pressedPlay && state == Game::States::Home && engine::Time::time() >= 1.0f) {
            pressedPlay = true;
            game->SetState(Game::States::Playing);
        }
    }
    std::printf("ended %s after %.2f s at level %d\n", ToString(game->state()), engine::Time::time(),
                KVBehaviour::DATAMANAGER->GetLevel());
    return 0;
}
