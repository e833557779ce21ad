#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Autopilot.h"
#include "app/window/GameWindow.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"

class Character;

/// How the game runs in the window.
struct WindowRunOptions {
    WindowSettings window;
    /// The autopilot plays (the mouse is then only watched).
    bool autopilot = false;
    /// With the autopilot, the run ends once this many levels ended (won, or lost and left); 0 plays on.
    int levels = 0;
    /// Seconds of game time per frame; 0 follows the clock (the autopilot always plays 1/60 s frames,
    /// the frame time it steers for).
    float frameTime = 0.0f;
    /// Written after `screenshotAt` seconds of frames, then the run ends.
    std::filesystem::path screenshot;
    float screenshotAt = 0.0f;
};

/// The loaded game scene played in a window, one `Step` per frame: the window's events (mouse as touch,
/// keys, resizing), the engine's frame, what the screens do not do yet (at Home, spawning the selected
/// character; where a screen has no play, next or retry button yet, a click does what it would), the
/// autopilot when asked for, then the drawing. One line per state change goes to `out` (when given).
class WindowSession {
public:
    WindowSession(engine::Engine& engine, GameWindow& window, bool autopilot, std::FILE* out);
    ~WindowSession();
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

    /// One frame of `dt` seconds, drawn into the back buffer; false once the window was closed.
    bool Step(float dt);
    Autopilot* autopilot() { return _autopilot.get(); }
    /// Ends the session (`Step` answers false) once `levels` levels ended; 0 plays on.
    void EndAfterLevels(int levels) { _levels = levels; }
    /// Levels ended so far: each win, and each loss left for Home rather than revived.
    int levelsEnded() const { return _levelsEnded; }

    /// The frame time the autopilot steers for.
    static constexpr float AUTOPILOT_FRAME = 1.0f / 60.0f;

private:
    void CountLevel(Game::States state);

    engine::Engine& _engine;
    GameWindow& _window;
    std::unique_ptr<Autopilot> _autopilot;
    std::FILE* _out;
    engine::ListenerToken _stateToken{};
    int _levels = 0;
    int _levelsEnded = 0;
    bool _lost = false;
};

/// Opens the window and plays until it is closed (or the screenshot is written). Returns the exit
/// status, or -1 when no window could be opened (`error` says why) so that the caller can play headless.
int RunWindow(engine::Engine& engine, const WindowRunOptions& options, std::FILE* out, std::string* error);
