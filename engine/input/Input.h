#pragma once

// Touches and keys. Every source of input (the scripted touch screen of tests and the headless
// autopilot, the desktop window's mouse and keyboard) queues raw events; the engine applies them once per
// frame in the input step (before Update), where they become this frame's touches and key states, are
// offered to the user interface and then reach the gesture service.
//
// Screen coordinates are pixels with the origin at the bottom-left corner, x to the right and y up.

#include <array>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Engine.h"
#include "engine/input/Gestures.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen during one frame.
struct Touch {
    int fingerId = 0;
    /// Pixels, origin bottom-left.
    glm::vec2 position{0.0f, 0.0f};
    /// Movement since the previous frame, in pixels.
    glm::vec2 deltaPosition{0.0f, 0.0f};
    TouchPhase phase = TouchPhase::Began;
};

enum class KeyCode : uint8_t {
    None,
    Space,
    Return,
    Escape,
    Backspace,
    Tab,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    LeftShift,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Count
};

/// The scripted touch screen: a queue of raw touch events that the input step applies in order. One
/// finger goes down or up at most once per frame (a Down and an Up queued together give a frame with
/// the touch began and the next frame with it ended); several moves of one finger due in the same frame
/// merge into one. `Wait` makes the events queued after it due that many frames later.
class TouchScript {
public:
    /// A finger goes down at `position` (pixels). A finger already down is ignored.
    TouchScript& Down(int fingerId, glm::vec2 position);
    TouchScript& Move(int fingerId, glm::vec2 position);
    /// The finger leaves the screen where it last was.
    TouchScript& Up(int fingerId);
    /// The events queued after this call are due `frames` frames later than the ones before.
    TouchScript& Wait(int frames = 1);
    /// Down, then up one frame later, at `position`.
    TouchScript& Tap(glm::vec2 position, int fingerId = 0);
    /// Down at `from`, one move per frame for `frames` frames ending at `to`, then up the frame after.
    TouchScript& Drag(glm::vec2 from, glm::vec2 to, int frames, int fingerId = 0);
    /// True when no event is waiting.
    bool idle() const { return _events.empty(); }
    /// Drops the waiting events (fingers already down stay down).
    void Clear() { _events.clear(); }

private:
    friend class InputModule;
    enum class Kind : uint8_t { Down, Move, Up };
    struct RawEvent {
        Kind kind;
        int fingerId;
        glm::vec2 position;
        int dueFrame;
    };
    int Schedule();

    std::vector<RawEvent> _events;
    int _cursorFrame = 0;
};

/// Receives touches before the gesture service (the user interface's event system). A touch whose
/// beginning it claims is its own until it ends: the gesture service never sees it.
class TouchInterceptor {
public:
    virtual ~TouchInterceptor() = default;
    /// A touch began; true claims it.
    virtual bool ClaimTouch(const Touch& touch) = 0;
    /// A later phase (moved, stationary, ended, cancelled) of a claimed touch.
    virtual void ClaimedTouch(const Touch& touch) = 0;
};

/// The engine module behind `Input`: applies the queued events in the input step.
class InputModule : public EngineModule {
public:
    explicit InputModule(Engine& engine);

    TouchScript& script() { return _script; }
    GestureService& gestures() { return _gestures; }
    const std::vector<Touch>& touches() const { return _touches; }

    void AddInterceptor(TouchInterceptor* interceptor);
    void RemoveInterceptor(TouchInterceptor* interceptor);

    void QueueKey(KeyCode key, bool down);
    bool GetKey(KeyCode key) const;
    bool GetKeyDown(KeyCode key) const;
    bool GetKeyUp(KeyCode key) const;

private:
    void Step();
    void ApplyTouchEvents(int frame);
    void ApplyKeyEvents(int frame);
    void Dispatch();
    Touch* FindTouch(int fingerId);
    bool IsClaimed(int fingerId) const;

    Engine& _engine;
    TouchScript _script;
    GestureService _gestures;
    std::vector<Touch> _touches;
    std::vector<int> _fingersThisFrame;  // fingers that went down, up or moved in this frame's step
    std::vector<int> _blocked;           // fingers whose next event must wait for a later frame
    std::vector<TouchInterceptor*> _interceptors;
    std::vector<std::pair<int, TouchInterceptor*>> _claimed;
    std::vector<Touch> _freeTouches;  // this frame's touches that the gestures get

    struct KeyState {
        bool held = false;
        int downFrame = -1;
        int upFrame = -1;
    };
    std::array<KeyState, static_cast<size_t>(KeyCode::Count)> _keys{};
    struct KeyEvent {
        KeyCode key;
        bool down;
    };
    std::vector<KeyEvent> _keyEvents;
};

/// Static view of the current engine's input.
class Input {
public:
    /// The touches of this frame, in the order the fingers went down.
    static int touchCount();
    static engine::Touch GetTouch(int index);
    static const std::vector<engine::Touch>& touches();

    /// The scripted touch screen (tests, the headless autopilot, the window's mouse).
    static TouchScript& Touch();

    /// Held during this frame.
    static bool GetKey(KeyCode key);
    /// Went down in this frame's input step.
    static bool GetKeyDown(KeyCode key);
    /// Went up in this frame's input step.
    static bool GetKeyUp(KeyCode key);
    /// Presses a key at the next input step (tests, the window).
    static void PressKey(KeyCode key);
    static void ReleaseKey(KeyCode key);
    /// Press at the next input step, release at the one after.
    static void TapKey(KeyCode key);
};

}  // namespace engine
