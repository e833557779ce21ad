#pragma once

namespace engine {

/// The running application.
class Application {
public:
    /// Asks the engine to quit: every component gets OnApplicationQuit, then everything is destroyed.
    static void Quit();
    static bool isPlaying();
    /// Sends OnApplicationPause(paused) to every component in the world.
    static void SetPaused(bool paused);
};

/// The screen (headless: a setting, 1248 x 2688 by default).
class Screen {
public:
    static int width();
    static int height();
    static void SetResolution(int width, int height);
};

}  // namespace engine
