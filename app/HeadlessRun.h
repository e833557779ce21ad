#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "game/flow/Game.h"

class Character;

/// How the headless game runs.
struct HeadlessOptions {
    /// Levels to play in a row.
    int levels = 1;
    /// Frame time, seconds.
    float frameTime = 1.0f / 60.0f;
    /// A level not won or lost (and left) this many seconds of frame time after its start ends the run as
    /// incomplete; the lose screen and adverts count.
    float maxLevelSeconds = 300.0f;
    /// The autopilot only taps the screens' buttons (see `Autopilot::handsOff`).
    bool handsOff = false;
    /// The chance, per level, that the autopilot makes one deliberate mistake (0..1), from `seed`.
    float mistakes = 0.0f;
    unsigned seed = 1;
    /// Benchmarks and tests measure the run through these: one is called right before every frame, the
    /// other after every frame, before the autopilot's turn.
    std::function<void()> beforeFrame;
    std::function<void()> afterFrame;
};

/// One played level.
struct LevelResult {
    int level = 0;
    /// The name of the level's map template ("Map3").
    std::string map;
    /// Win or Lose; Playing when the level ran out of time.
    Game::States result = Game::States::None;
    /// Seconds of game time from Playing to the result.
    float time = 0.0f;
    /// Ground the character covered, in world units.
    float distance = 0.0f;
    /// Deaths during the level, and the revives that continued it.
    int deaths = 0;
    int revives = 0;
    /// Samurai of the level's map that died while it was played.
    int samuraiKilled = 0;
};

/// Plays the loaded game scene with the autopilot until `options.levels` levels ended, printing a line to
/// `out` at every state change, the autopilot's choices on the home and lose screens, and one summary
/// line per level. A level ends with its win, or with a loss that the player leaves (retry or skip)
/// rather than revive; a revive continues it. Returns the levels played; the run is complete when there
/// are `options.levels` of them, none out of time.
std::vector<LevelResult> PlayLevels(engine::Engine& engine, const HeadlessOptions& options, std::FILE* out);

/// Real seconds that requests still in flight at quit get to finish before the process exits.
constexpr float QUIT_GRACE_SECONDS = 3.0f;

/// Ends the run as the application's quit does: `Engine::Quit` (`OnApplicationQuit` on every component,
/// then everything is destroyed), then up to `graceSeconds` of real time for the HTTP requests still in
/// flight, such as an upload sent by a quit hook, to reach their server. True when none is left.
bool QuitGame(engine::Engine& engine, float graceSeconds = QUIT_GRACE_SECONDS);


/// "Win", "Lose"...
std::string ResultName(Game::States state);
