/*
 * Runs a desktop window as the engine's screen, touch surface and sound output. Open creates the
 * window, the context and the GL objects in that order, and the destructor undoes whatever part of
 * it was reached. After that the caller repeats HandleEvents, Draw and then Present, with
 * ReadPixels possible between the last two. Mouse positions stay in window coordinates, while
 * drawing uses the drawable's pixels, which can differ on a high-density display.
 */
#include "app/window/GameWindow.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/sdk/AdMediation.h"

using namespace engine;

namespace {
// A press that moves less than this (window pixels) before its release is a click.
constexpr float kClickSlop = 12.0f;
}  // namespace

GameWindow::GameWindow(Engine& engine) : _engine(engine) {}

GameWindow::~GameWindow() {
    // The panel is a member, so the SDK must let go of it before it dies. A presenter that someone
    // else has set since is left in place.
    if (AdMediationSdk* sdk = _engine.FindModule<AdMediationSdk>(); sdk && sdk->presenter() == &_adPanel)
        sdk->SetPresenter(nullptr);
    _gpu.reset();
    if (_context) SDL_GL_DeleteContext(_context);
    if (_window) SDL_DestroyWindow(_window);
    // SDL's video and its OpenGL library stay loaded until the process ends: a later window finds them
    // ready, and the driver's own allocations stay attributable to it.
}

bool GameWindow::Open(const WindowSettings& settings, std::string* error) {
    _settings = settings;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("no display: ") + SDL_GetError());
    // SDL reads these attributes when it creates the window and the context, so setting them later
    // would have no effect on either.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    int width = settings.width, height = settings.height;
    // One missing dimension replaces both. A desktop 800 pixels high gives min(896, 680) = 680,
    // one 1080 high keeps 896; with a 1080 × 1920 engine screen the latter becomes 504 wide.
    if (width <= 0 || height <= 0) {
        // The phone's shape, as tall as most of the desktop allows.
        SDL_DisplayMode mode{};
        height = 896;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.h > 0) height = std::min(height, mode.h * 85 / 100);
        width = height * _engine.settings().screenWidth / std::max(1, _engine.settings().screenHeight);
    }
    _window = SDL_CreateWindow("Rooftop Runner", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!_window) return fail(std::string("cannot open a window: ") + SDL_GetError());
    _context = SDL_GL_CreateContext(_window);
    if (!_context) return fail(std::string("no OpenGL 3.3 context: ") + SDL_GetError());
    // epoxy reports the version as ten times major plus minor, so 3.3 is 33 and 4.6 is 46.
    if (epoxy_gl_version() < 33) return fail("OpenGL 3.3 is not available");
    SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);
    _gpu = std::make_unique<Gpu>();
    if (!_gpu->batch.Init() || !_gpu->scene.Init(&_gpu->batch) || !_gpu->ui.Init(&_gpu->batch, &_gpu->font))
        return fail("the shaders do not build (see the log)");
    if (!_gpu->font.Load(Font::DefaultFile()))
        Log::Warning("window: no font at \"{}\": texts are not drawn", Font::DefaultFile().string());
    if (settings.audio) {
        std::string why;
        if (auto backend = SdlAudioBackend::Open(&why)) AudioMixer::Current().SetBackend(std::move(backend));
        else Log::Warning("window: no sound ({})", why);
    }
    AdMediationSdk::Get().SetPresenter(&_adPanel);
    Resized();
    return true;
}

glm::vec2 GameWindow::WindowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void GameWindow::Resized() {
    // On a high-density display a 400 × 800 window may have an 800 × 1600 drawable. An empty
    // drawable is stored but not passed on, so the engine keeps its last usable size.
    SDL_GL_GetDrawableSize(_window, &_width, &_height);
    // The engine's screen is the drawable area: touches, the canvas scaler and the camera use it.
    if (_width > 0 && _height > 0) Screen::SetResolution(_width, _height);
}

bool GameWindow::HandleEvents() {
    SDL_Event event;
    bool open = true;
    while (SDL_PollEvent(&event)) {
        // Closing does not stop the loop: the events queued behind it are still handled in this
        // call.
        if (event.type == SDL_QUIT) open = false;
        HandleEvent(event);
    }
    return open;
}

void GameWindow::MousePressed(glm::vec2 at) {
    _pressAt = at;
    _pressIsClick = true;
    // The owner of a press is settled here and kept until release. An advert that appears while
    // the button is down therefore does not swallow the release, and the game's touch still ends.
    _pressOnPanel = _adPanel.visible();
    if (!_pressOnPanel && _settings.mouseAsTouch) _mouse.Press(at, WindowSize());
}

void GameWindow::MouseReleased(glm::vec2 at) {
    const bool click = _pressIsClick && glm::distance(at, _pressAt) <= kClickSlop;
    if (_pressOnPanel) {
        if (click) _adPanel.Click(MouseTouchSource::ToScreen(at, WindowSize()));
    } else if (_mouse.pressed()) {
        _mouse.Release(at, WindowSize());
    }
    _pressIsClick = false;
    _pressOnPanel = false;
}

void GameWindow::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT)
                MousePressed({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT)
                MouseReleased({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
            break;
        case SDL_MOUSEMOTION: {
            const glm::vec2 at(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
            // Leaving the slop spoils the click for good, even if the pointer returns: from (100,
            // 100) to (100, 113) is 13 pixels, over the limit of 12. With no button down this has
            // no effect, since MousePressed sets the flag again.
            if (glm::distance(at, _pressAt) > kClickSlop) _pressIsClick = false;
            if (!_pressOnPanel) _mouse.Move(at, WindowSize());
            break;
        }
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_SPACE && !event.key.repeat) Input::PressKey(KeyCode::Space);
            break;
        case SDL_KEYUP:
            if (event.key.keysym.sym == SDLK_SPACE) Input::ReleaseKey(KeyCode::Space);
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    Resized();
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    SetPaused(true);
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    SetPaused(false);
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

void GameWindow::SetPaused(bool paused) {
    if (paused == _paused) return;
    _paused = paused;
    Application::SetPaused(paused);
}

void GameWindow::Draw() {
    if (!_gpu) return;
    // The scene clears the buffer, so it goes first, and the advert goes last to cover everything.
    _gpu->scene.Draw(_engine, _width, _height);
    _gpu->ui.Draw(_engine, _width, _height);
    _adPanel.Draw(_gpu->ui, _width, _height);
}

// Call it before Present, since swapping leaves the back buffer's contents undefined.
PixelImage GameWindow::ReadPixels() const {
    PixelImage image;
    image.width = _width;
    image.height = _height;
    image.rgba.resize(static_cast<size_t>(_width) * _height * 4);
    std::vector<uint8_t> bottomUp(image.rgba.size());
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    const size_t row = static_cast<size_t>(_width) * 4;
    // OpenGL returns the bottom row first, so rows are copied in reverse: at height 3, output row
    // 0 comes from row 2.
    for (int y = 0; y < _height; ++y)
        std::copy_n(&bottomUp[static_cast<size_t>(_height - 1 - y) * row], row, &image.rgba[static_cast<size_t>(y) * row]);
    // Blending can leave alpha below 255, which would make the saved picture partly transparent.
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

void GameWindow::Present() { SDL_GL_SwapWindow(_window); }

