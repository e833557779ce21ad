#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "app/window/AdPanel.h"
#include "app/window/Font.h"
#include "app/window/SceneRenderer.h"
#include "app/window/Screenshot.h"
#include "app/window/SpriteBatch.h"
#include "app/window/UiRenderer.h"
#include "engine/core/Engine.h"
#include "engine/input/MouseTouch.h"

struct SDL_Window;
union SDL_Event;

struct WindowSettings {
    /// Window size in pixels; 0 picks a phone-shaped window that fits the desktop.
    int width = 0;
    int height = 0;
    /// Wait for the display's refresh between frames.
    bool vsync = true;
    /// Play the mixer through the sound card (a missing device keeps the game silent).
    bool audio = true;
    /// Whether the mouse plays the touch screen (off while the autopilot plays).
    bool mouseAsTouch = true;
};

/// The desktop front end of one engine: an SDL2 window with an OpenGL 3.3 context that draws the world
/// through the camera and the user interface on top, takes the mouse as the touch screen and the space
/// key, keeps the engine's screen size (and so the canvas scaling) equal to the window's, plays the
/// mixer through SDL2 and shows rewarded adverts as a full-screen panel. Minimising or hiding the window
/// pauses the application as a phone's home button does (every component hears `OnApplicationPause`),
/// showing or restoring it resumes it; losing the focus alone does not.
class GameWindow {
public:
    explicit GameWindow(engine::Engine& engine);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    /// False (with `error` saying why) when there is no display or no OpenGL 3.3.
    bool Open(const WindowSettings& settings, std::string* error);

    /// Handles the window's pending events; false once the window was closed.
    bool HandleEvents();
    /// One event (tests push theirs through SDL's queue; this is what HandleEvents runs for each).
    void HandleEvent(const SDL_Event& event);
    /// Draws the frame into the back buffer.
    void Draw();
    /// The back buffer as drawn by the last `Draw`.
    PixelImage ReadPixels() const;
    /// Shows the drawn frame.
    void Present();

    int width() const { return _width; }
    int height() const { return _height; }
    SDL_Window* sdlWindow() const { return _window; }
    const AdPanel& adPanel() const { return _adPanel; }
    /// The window is minimised or hidden, and so the application paused.
    bool paused() const { return _paused; }

private:
    void Resized();
    void SetPaused(bool paused);
    glm::vec2 WindowSize() const;
    void MousePressed(glm::vec2 at);
    void MouseReleased(glm::vec2 at);

    engine::Engine& _engine;
    WindowSettings _settings;
    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    int _width = 0;
    int _height = 0;
    // Everything holding GL objects; freed while the context is still current.
    struct Gpu {
        SpriteBatch batch;
        Font font;
        SceneRenderer scene;
        UiRenderer ui;
    };
    std::unique_ptr<Gpu> _gpu;
    AdPanel _adPanel;
    engine::MouseTouchSource _mouse;
    glm::vec2 _pressAt{0.0f};
    bool _pressIsClick = false;
    bool _pressOnPanel = false;
    bool _paused = false;
};
