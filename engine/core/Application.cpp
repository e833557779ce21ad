/*
 * Static calls forwarded to the one current engine, so that callers need no reference to it; all
 * but isPlaying require an engine to exist.
 */
#include "engine/core/Application.h"

#include "engine/core/Engine.h"

namespace engine {

void Application::Quit() { Engine::Current().Quit(); }
// CurrentOrNull is asked first because Current asserts that there is an engine.
bool Application::isPlaying() { return Engine::CurrentOrNull() && !Engine::Current().quitRequested(); }
void Application::SetPaused(bool paused) { Engine::Current().SetApplicationPaused(paused); }

int Screen::width() { return Engine::Current().settings().screenWidth; }
int Screen::height() { return Engine::Current().settings().screenHeight; }
void Screen::SetResolution(int width, int height) {
    auto& s = Engine::Current().mutableSettings();
    s.screenWidth = width;
    s.screenHeight = height;
}

}  // namespace engine
