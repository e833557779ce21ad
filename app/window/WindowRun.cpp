/*
 * Plays the loaded game in a window until it is closed, the engine is asked to quit, the autopilot
 * has ended its levels or a screenshot is written. RunWindow owns the loop and the clock; each
 * turn it hands a time step to WindowSession::Step, which handles events, advances the engine and
 * draws. State changes reach the session through a listener, which counts the ended levels that
 * Step checks.
 */
#include "app/window/WindowRun.h"

#include <SDL.h>

#include "app/HeadlessRun.h"
#include "engine/core/Time.h"
#include "engine/ui/Selectable.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"
#include "game/player/Player.h"
#include "game/progress/DataManager.h"
#include "menus/screens/AMenu.h"
#include "menus/screens/MenuHome.h"

using namespace engine;

namespace {
// How long a paused window sleeps on its event queue between two looks.
constexpr int kPausedWaitMilliseconds = 100;
}  // namespace

WindowSession::WindowSession(Engine& engine, GameWindow& window, bool autopilot, std::FILE* out)
    : _engine(engine), _window(window), _out(out) {
    if (autopilot) _autopilot = std::make_unique<Autopilot>(AUTOPILOT_FRAME);
    if (Game* game = KVBehaviour::GAME.get()) {
        // The callback captures this, so the destructor has to remove it if the game outlives the
        // session.
        _stateToken = game->onStateChange.Add([this](Game::States state) {
            CountLevel(state);
            if (_out) {
                std::fprintf(_out, "%8.2f s  %-8s level %d\n", Time::time(), ToString(state),
                             KVBehaviour::DATAMANAGER ? KVBehaviour::DATAMANAGER->GetLevel() : 0);
                std::fflush(_out);
            }
        });
    }
}

void WindowSession::CountLevel(Game::States state) {
    // A loss counts only if Home is the very next state: Lose then Home adds one, while another
    // state between them clears _lost first. The flag is updated last so that this test sees the
    // previous state.
    if (state == Game::States::Win || (state == Game::States::Home && _lost)) ++_levelsEnded;
    _lost = state == Game::States::Lose;
}

WindowSession::~WindowSession() {
    if (Game* game = KVBehaviour::GAME.get()) game->onStateChange.Remove(_stateToken);
}

bool WindowSession::Step(float dt) {
    const bool open = _window.HandleEvents();
    // A paused application, like one in a phone's background, runs no frames until it is resumed.
    if (!_window.paused()) {
        _engine.Frame(dt);
        if (_autopilot) {
            _autopilot->goOn = _levels == 0 || _levelsEnded < _levels;
            _autopilot->Update();
        }
        _window.Draw();
    }
    const bool levelsDone = _levels > 0 && _levelsEnded >= _levels;
    return open && !levelsDone && !_engine.quitRequested();
}

int RunWindow(Engine& engine, const WindowRunOptions& options, std::FILE* out, std::string* error) {
    GameWindow window(engine);
    WindowSettings settings = options.window;
    settings.mouseAsTouch = !options.autopilot;
    if (!window.Open(settings, error)) return -1;
    WindowSession session(engine, window, options.autopilot, out);
    if (options.autopilot) session.EndAfterLevels(options.levels);
    const float fixed = options.autopilot ? WindowSession::AUTOPILOT_FRAME : options.frameTime;
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    uint64_t last = SDL_GetPerformanceCounter();
    double elapsed = 0.0;
    while (true) {
        const uint64_t now = SDL_GetPerformanceCounter();
        const float real = static_cast<float>(static_cast<double>(now - last) / static_cast<double>(frequency));
        last = now;
        const float dt = fixed > 0.0f ? fixed : std::max(real, 1e-4f);
        if (!session.Step(dt)) break;
        if (window.paused()) {
            // With a null event SDL leaves the event queued for the next Step. The clock is read
            // again each turn, so a long pause does not arrive as one huge step.
            SDL_WaitEventTimeout(nullptr, kPausedWaitMilliseconds);
            continue;
        }
        elapsed += dt;
        // Paused turns do not get here, so only played time counts. The picture is read before
        // Present, while the back buffer still holds it.
        if (!options.screenshot.empty() && elapsed >= options.screenshotAt) {
            if (!WritePng(window.ReadPixels(), options.screenshot)) {
                if (error) *error = "cannot write " + options.screenshot.string();
                return 1;
            }
            if (out) std::fprintf(out, "screenshot: %s\n", options.screenshot.c_str());
            return 0;
        }
        window.Present();
    }
    return 0;
}
