#pragma once

// The touch-gesture service: recognisers registered with it turn this frame's touches (those the user
// interface did not claim) into gestures and report every state change through their `onStateUpdated`
// event, on the main thread, during the input step of the frame.

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Event.h"

namespace engine {

struct Touch;

enum class GestureRecognizerState { Possible, Began, Executing, Ended, Failed };

/// Base of the recognisers. Owned through `std::shared_ptr` by whoever created it; the service keeps a
/// share while it is registered.
class GestureRecognizer {
public:
    virtual ~GestureRecognizer() = default;

    GestureRecognizerState state() const { return _state; }
    /// Where the gesture is, in screen pixels (origin bottom-left): the tracked touch's position.
    float focusX() const { return _focus.x; }
    float focusY() const { return _focus.y; }
    bool registered() const { return _registered; }

    /// Fired with this recogniser at each state change (began, executing at each move, ended, failed).
    Event<GestureRecognizer*> onStateUpdated;

    /// This frame's touches that reach the gestures. Called by the service.
    virtual void ProcessTouches(const std::vector<Touch>& touches) = 0;
    /// Drops the touch being tracked without any event (the recogniser was removed).
    virtual void Reset();

protected:
    void SetState(GestureRecognizerState state);

    glm::vec2 _focus{0.0f, 0.0f};

private:
    friend class GestureService;
    GestureRecognizerState _state = GestureRecognizerState::Possible;
    bool _registered = false;
};

/// A one-finger drag. With a threshold of 0 the pan begins when the finger goes down (so a touch that
/// goes down and up without moving gives began, then ended); otherwise once the finger has moved
/// `threshold` pixels from where it went down (a touch that ends first fails silently). Each later move
/// gives executing; lifting the finger gives ended.
class PanGestureRecognizer : public GestureRecognizer {
public:
    /// Minimum movement in pixels before the pan begins.
    explicit PanGestureRecognizer(float threshold = 0.0f) : threshold(threshold) {}

    float threshold;

    /// Movement since the previous update, in pixels (0 when the pan begins).
    float deltaX() const { return _delta.x; }
    float deltaY() const { return _delta.y; }
    /// Movement since the finger went down, in pixels.
    float distanceX() const { return _distance.x; }
    float distanceY() const { return _distance.y; }

    void ProcessTouches(const std::vector<Touch>& touches) override;
    void Reset() override;

private:
    int _finger = -1;
    glm::vec2 _start{0.0f, 0.0f};
    glm::vec2 _last{0.0f, 0.0f};
    glm::vec2 _delta{0.0f, 0.0f};
    glm::vec2 _distance{0.0f, 0.0f};
};

/// The registered recognisers of one engine (reached through `GestureService::Current()`).
class GestureService {
public:
    /// The current engine's service.
    static GestureService& Current();

    /// Registers a recogniser (again: nothing). It sees touches from the next input step on.
    void AddGesture(std::shared_ptr<GestureRecognizer> gesture);
    /// Unregisters it and drops its tracked touch without an event; unknown or null: nothing.
    void RemoveGesture(const std::shared_ptr<GestureRecognizer>& gesture);
    void RemoveGesture(GestureRecognizer* gesture);
    size_t gestureCount() const { return _gestures.size(); }

    /// Runs every registered recogniser over this frame's free touches, in the order they were added.
    void Process(const std::vector<Touch>& touches);

private:
    std::vector<std::shared_ptr<GestureRecognizer>> _gestures;
    std::vector<std::shared_ptr<GestureRecognizer>> _snapshot;
};

}  // namespace engine
