/*
 * Plays levels by running engine frames in a loop, with an autopilot taking a turn after each, and
 * turns the game's state changes into one result per level. A state-change handler opens,
 * continues and closes the record of the current level. Between its calls the loop adds distance
 * and kills to that record and enforces the time limit. Handler and loop share the same local
 * variables, so the handler has to be taken off the game before they go out of scope. The quit
 * helper ends the engine first and only then waits for network requests.
 */
#include "app/HeadlessRun.h"

#include <algorithm>
#include <cmath>

#include "app/Autopilot.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/net/Http.h"
#include "game/character/Character.h"
#include "game/maps/Map.h"
#include "game/player/Player.h"
#include "game/progress/DataManager.h"

using namespace engine;

namespace {

// 0 also stands for "no data manager", so callers need no check of their own.
int SavedLevel() {
    return KVBehaviour::DATAMANAGER ? KVBehaviour::DATAMANAGER->GetLevel() : 0;
}

// The map's template name: its live copy's name without the "(Clone)" that instantiating added.
std::string MapName(const Map* map) {
    if (!map) return "";
    const std::string& name = map->gameObject()->name();
    // "Map3(Clone)" gives "Map3". Without the suffix `find` returns npos and the whole name is
    // kept.
    return name.substr(0, name.find("(Clone)"));
}

int LivingSamurai(const Map* map) {
    // The size of the map's own list is the count, so a samurai counts as dead once it is off that
    // list.
    return map ? static_cast<int>(map->samurais.size()) : 0;
}

}  // namespace

bool QuitGame(Engine& engine, float graceSeconds) {
    // Quitting comes before the wait because the quit hooks may themselves send requests. Without
    // an HTTP module there is nothing to wait for, and the result is true.
    engine.Quit();
    HttpModule* http = engine.FindModule<HttpModule>();
    return !http || http->WaitIdle(graceSeconds);
}

std::string ResultName(Game::States state) {
    return ToString(state);
}

std::vector<LevelResult> PlayLevels(Engine& engine, const HeadlessOptions& options, std::FILE* out) {
    std::vector<LevelResult> results;
    Ref<Game> game = KVBehaviour::GAME;
    // Without a game there is nothing to listen to or play, and the caller gets an empty list,
    // which counts as an incomplete run.
    if (!game) return results;

    Autopilot pilot(options.frameTime);
    pilot.handsOff = options.handsOff;
    pilot.mistakeChance = options.mistakes;
    pilot.Seed(options.seed);
    pilot.log = out;
    LevelResult current;
    // `playing` holds from a level's first Playing until its record is closed. `lost` holds within
    // that span, from a Lose until the revive or the return Home.
    bool playing = false;
    bool lost = false;
    float lostAt = 0.0f;
    glm::vec3 lastPos(0.0f);
    Ref<Character> tracked;
    // The map being played and how many of its samurai lived when it started.
    Ref<Map> trackedMap;
    int livingAtStart = 0;
    // Frame time from the level's start, which goes on while the game stands still for an advert.
    float levelStart = 0.0f;

    auto onChange = game->onStateChange.Add([&](Game::States state) {
        std::fprintf(out, "%8.2f s  %-8s level %d\n", Time::time(), ToString(state), SavedLevel());
        // While a level runs, `current.time` holds its start time; only here does it become a
        // duration. A level begun at 12.0 s and lost at 40.5 s gets 28.5 s. This may run just once
        // per record, as a second pass would subtract from the duration.
        auto endLevel = [&](Game::States result, float endTime) {
            playing = lost = false;
            current.result = result;
            current.time = endTime - current.time;
            results.push_back(current);
            std::fprintf(out, "level %d: %s on %s after %.2f s, %.1f units, deaths %d, revives %d, samurai killed %d\n",
                         current.level, ToString(result), current.map.c_str(), current.time, current.distance,
                         current.deaths, current.revives, current.samuraiKilled);
        };
        if (state == Game::States::Home) {
            // Leaving the lose screen settles the loss. The level ends at the moment of death, so
            // time spent on the lose screen is not part of its length.
            if (playing && lost) endLevel(Game::States::Lose, lostAt);
        } else if (state == Game::States::Playing && !playing) {
            playing = true;
            trackedMap = game->map;
            livingAtStart = LivingSamurai(trackedMap.get());
            // The result starts as Playing, which is what a level that runs out of time keeps.
            // `Time::time()` is the start time that the end of the level subtracts.
            current = LevelResult{SavedLevel(), MapName(trackedMap.get()), Game::States::Playing, Time::time(),
                                  0.0f, 0, 0, 0};
            // Forgetting the character makes the next frame only record a position, so the way
            // from the last level's end to this start is not counted as distance.
            tracked.Reset();
            levelStart = Time::unscaledTime();
        } else if (state == Game::States::Playing && lost) {
            // Playing after a Lose is a revive: the same record goes on with its distance, deaths
            // and start time kept.
            lost = false;
            ++current.revives;
        } else if (state == Game::States::Lose && playing) {
            lost = true;
            lostAt = Time::time();
            ++current.deaths;
        } else if (state == Game::States::Win && playing) {
            endLevel(state, Time::time());
        }
        // Flushed at each change so that progress shows at once even when `out` is a pipe or a
        // file, which are usually buffered.
        std::fflush(out);
    });
    (void)onChange;

    while (!engine.quitRequested() && static_cast<int>(results.size()) < options.levels) {
        if (options.beforeFrame) options.beforeFrame();
        engine.Frame(options.frameTime);
        // The frame may have ended the game, so the reference is tested again before anything
        // below relies on it.
        if (!game) break;
        if (playing && trackedMap)
            current.samuraiKilled = std::max(current.samuraiKilled, livingAtStart - LivingSamurai(trackedMap.get()));
        // Nothing is added while the lose screen is up; measuring resumes after a revive.
        if (playing && !lost) {
            Character* c = KVBehaviour::PLAYER ? KVBehaviour::PLAYER->character.get() : nullptr;
            if (c) {
                const glm::vec3 p = c->transform()->position();
                // Only steps of the same character count; after a change of character the first
                // frame just sets `lastPos`. Height is left out: a step of 0.3 in x and 0.4 in z
                // adds 0.5 however far the character falls.
                if (tracked.get() == c) current.distance += std::hypot(p.x - lastPos.x, p.z - lastPos.z);
                tracked = c;
                lastPos = p;
            }
        }
        // Measured on the unscaled clock, while the reported duration uses game time, so the two
        // can differ. The record is stored with its result still Playing, and the run stops there
        // even if more levels were asked for.
        if (playing && Time::unscaledTime() - levelStart > options.maxLevelSeconds) {
            current.time = Time::time() - current.time;
            results.push_back(current);
            std::fprintf(out, "level %d: still playing after %.0f s\n", current.level,
                         options.maxLevelSeconds);
            break;
        }
        if (options.afterFrame) options.afterFrame();
        // Set before the autopilot's turn, so that it stays on the win screen of the last level.
        // With two levels asked for, the second win makes the size 2 and this false, and the loop
        // ends at its next test.
        pilot.goOn = static_cast<int>(results.size()) < options.levels;
        pilot.Update();
    }
    // The handler captures this function's locals by reference and would write to dead variables
    // if the game called it after the return.
    if (game) game->onStateChange.Remove(onChange);
    return results;
}
