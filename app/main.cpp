// The game: boots the services hub and loads the game scene, then plays it in a desktop window when a
// display is available, or headless, where the autopilot plays it through the simulated touch screen,
// printing one line per state change and a summary per level.

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppConfig.h"
#include "app/ContentChecks.h"
#include "app/HeadlessRun.h"
#include "app/window/WindowRun.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "game/core/KVBehaviour.h"
#include "game/flow/Game.h"
#include "game/progress/DataManager.h"
#include "services/KVBootstrapper.h"

namespace {

// Auto takes a window when a display is found and falls back to headless when the window can't
// run. Window asked for by name fails instead of falling back.
enum class Mode { Auto, Headless, Window };

struct Options {
    std::filesystem::path dataDir;
    std::filesystem::path assetsDir;
    HeadlessOptions run;
    Mode mode = Mode::Auto;
    WindowRunOptions window;
    AppConfig config;
};

// The whole text must be the number: "3x" or "" is a bad value, not 3 or 0.
template <class T>
bool ParseNumber(const char* text, T& value) {
    // `from_chars` ignores the locale and takes no leading space or plus sign. A number out of the
    // type's range is an error too, and `value` then keeps what it had.
    const char* end = text + std::strlen(text);
    const auto [last, error] = std::from_chars(text, end, value);
    return error == std::errc() && last == end && last != text;
}

// Reads the command line into `options`; false means the caller shows the usage text. An option
// that needs a value but comes last matches no branch with `hasValue` and ends up refused as
// unknown.
bool ParseOptions(int argc, char** argv, Options& options) {
    bool at = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(arg, "--data-dir") == 0 && hasValue) {
            options.dataDir = argv[++i];
        } else if (std::strcmp(arg, "--assets-dir") == 0 && hasValue) {
            options.assetsDir = argv[++i];
            std::error_code ec;
            // A mistyped directory is refused here, before the engine starts. The error code keeps
            // a failed lookup from throwing.
            if (!std::filesystem::is_directory(options.assetsDir, ec)) return false;
        } else if (std::strcmp(arg, "--levels") == 0 && hasValue) {
            if (!ParseNumber(argv[++i], options.run.levels) || options.run.levels < 1) return false;
            // The count goes to both the headless and the window options, because the mode is not
            // settled until after parsing.
            options.window.levels = options.run.levels;
        } else if (std::strcmp(arg, "--max-level-seconds") == 0 && hasValue) {
            // Written as "not greater than" so that NaN, which `from_chars` accepts as a number,
            // is refused along with zero and negative values.
            if (!ParseNumber(argv[++i], options.run.maxLevelSeconds) || !(options.run.maxLevelSeconds > 0.0f))
                return false;
        } else if (std::strcmp(arg, "--mistakes") == 0 && hasValue) {
            float& p = options.run.mistakes;
            // Both ends are allowed: 0 for no mistakes, 1 for one in each level. NaN fails both
            // comparisons and is refused.
            if (!ParseNumber(argv[++i], p) || !(p >= 0.0f && p <= 1.0f)) return false;
        } else if (std::strcmp(arg, "--sdk-settings") == 0 && hasValue) {
            options.config.sdkSettingsFile = argv[++i];
        } else if (std::strcmp(arg, "--platform-settings") == 0 && hasValue) {
            options.config.platformSettingsFile = argv[++i];
        } else if (std::strcmp(arg, "--analytics-root") == 0 && hasValue) {
            options.config.analyticsRoot = argv[++i];
            // An empty text means the address is acceptable; otherwise the reason is printed
            // before the usage text.
            const std::string fault = AnalyticsRootFault(options.config.analyticsRoot);
            if (!fault.empty()) {
                std::fprintf(stderr, "game: --analytics-root: %s\n", fault.c_str());
                return false;
            }
        } else if (std::strcmp(arg, "--headless") == 0) {
            options.mode = Mode::Headless;
        } else if (std::strcmp(arg, "--window") == 0) {
            options.mode = Mode::Window;
        } else if (std::strcmp(arg, "--autopilot") == 0) {
            options.window.autopilot = true;
        } else if (std::strcmp(arg, "--screenshot") == 0 && hasValue) {
            options.window.screenshot = argv[++i];
        } else if (std::strcmp(arg, "--at") == 0 && hasValue) {
            if (!ParseNumber(argv[++i], options.window.screenshotAt) || !(options.window.screenshotAt >= 0.0f))
                return false;
            // Remembered so that a time without a picture can be refused after the loop, whichever
            // of the two options came first.
            at = true;
        } else {
            return false;
        }
    }
    if (at && options.window.screenshot.empty()) return false;
    // A picture needs the window; asking for both is a contradiction.
    if (!options.window.screenshot.empty()) {
        if (options.mode == Mode::Headless) return false;
        // Asking for a picture turns Auto into Window, so a window that can't run ends the program
        // instead of leading to a headless run without the picture.
        options.mode = Mode::Window;
    }
    return true;
}

// Content faults stop the game before its first frame, with one line each.
bool ReportFaults(const std::vector<std::string>& faults) {
    // Prints all the faults before the caller stops, so one start shows everything that has to be
    // put right.
    for (const std::string& fault : faults) std::fprintf(stderr, "game: %s\n", fault.c_str());
    return !faults.empty();
}

// A display a person sits at: an X or Wayland display, and not a CI machine.
bool DisplayAvailable() {
    // An unset or empty CI, or the text "false", means no CI machine. Any other value does, even
    // "0".
    const char* ci = std::getenv("CI");
    if (ci && *ci && std::strcmp(ci, "false") != 0) return false;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x && *x) || (wayland && *wayland);
}

// Plays the levels, adds up their results and ends the engine. The exit code tells whether the run
// was complete, not whether levels were won: losses count as played.
int PlayHeadless(engine::Engine& engine, const HeadlessOptions& run) {
    const std::vector<LevelResult> results = PlayLevels(engine, run, stdout);
    int won = 0, lost = 0, deaths = 0, revives = 0, killed = 0;
    float seconds = 0.0f, distance = 0.0f;
    for (const LevelResult& r : results) {
        if (r.result == Game::States::Win) ++won;
        if (r.result == Game::States::Lose) ++lost;
        seconds += r.time;
        distance += r.distance;
        deaths += r.deaths;
        revives += r.revives;
        killed += r.samuraiKilled;
    }
    // A level that ran out of time has the result Playing and counts as neither won nor lost. With
    // 3 levels asked for, 1 won, 1 lost and 1 out of time, the sum is 2 and the run is incomplete.
    const bool complete = won + lost == run.levels;
    // Read before quitting, which destroys every component, the data manager among them.
    const int savedLevel = KVBehaviour::DATAMANAGER ? KVBehaviour::DATAMANAGER->GetLevel() : 0;
    QuitGame(engine);
    std::printf(
        "summary: %d of %d levels played, %d won, %d lost; saved level %d; %.2f s, %.1f units, deaths %d, "
        "revives %d, samurai killed %d\n",
        won + lost, run.levels, won, lost, savedLevel, seconds, distance, deaths, revives, killed);
    return complete ? 0 : 1;
}

}  // namespace

// Exit code 2 stands for refused options or configuration, and 1 for a start that failed or an
// incomplete headless run. A finished window run returns its own status.
int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: game [--headless | --window [--autopilot]] [--screenshot FILE [--at SECONDS]]\n"
                     "            [--levels N] [--data-dir DIR] [--assets-dir DIR] [--max-level-seconds S]\n"
                     "            [--mistakes P] [--sdk-settings FILE] [--platform-settings FILE]\n"
                     "            [--analytics-root URL]\n");
        return 2;
    }

    engine::EngineSettings settings;
    settings.dataDir = options.dataDir;
    settings.assetsDir = options.assetsDir;
    settings.projectSettingsFile = "ProjectSettings.json";
    engine::Engine engine(settings);
    if (!engine.projectSettingsRead()) {
        std::fprintf(stderr, "game: %s: the project settings couldn't be read (see the error above)\n",
                     settings.projectSettingsFile.string().c_str());
        return 1;
    }
    // The configuration is applied after the engine exists but before the services hub starts.
    if (!ApplyAppConfig(options.config)) return 2;
    KVBootstrapper::ExecuteKVManager();
    // The services are checked before the scene loads and the scene before any mode starts, so
    // each stage builds only on one that passed.
    if (ReportFaults(ContentChecks::Services())) return 1;
    engine::SceneManager::LoadScene("Game");
    if (ReportFaults(ContentChecks::GameScene())) return 1;

    const bool window = options.mode == Mode::Window || (options.mode == Mode::Auto && DisplayAvailable());
    if (window) {
        std::string error;
        const int status = RunWindow(engine, options.window, stdout, &error);
        // A status of zero or more means the window run took place and is final, though it may
        // still carry a message. A negative one leaves the engine running, so that the headless
        // run below can use the same loaded scene.
        if (status >= 0) {
            if (!error.empty()) std::fprintf(stderr, "game: %s\n", error.c_str());
            QuitGame(engine);
            return status;
        }
        std::fprintf(stderr, "game: %s\n", error.c_str());
        // Only Auto gets past this point; a window that was asked for is not replaced by a
        // headless run.
        if (options.mode == Mode::Window) return 1;
        std::fprintf(stderr, "game: playing headless\n");
    }
    return PlayHeadless(engine, options.run);
}
