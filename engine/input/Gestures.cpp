/*
 * Turns each frame's free touches into gesture state changes. GestureService::Process hands the
 * same touch list to the registered recognisers, and a pan recogniser locks onto the first finger
 * that begins, then follows that finger alone until it ends or is cancelled. Results leave through
 * SetState, which stores the state before invoking the event, so a callback reads the new state
 * and the already updated focus, delta and distance. The registered flag ties service and
 * recognisers together: it blocks double registration and tells a running Process what was
 * removed.
 */
#include "engine/input/Gestures.h"

#include <algorithm>

#include "engine/input/Input.h"

namespace engine {

void GestureRecognizer::SetState(GestureRecognizerState state) {
    _state = state;
    onStateUpdated.Invoke(this);
}

void GestureRecognizer::Reset() {
    _state = GestureRecognizerState::Possible;
}

void PanGestureRecognizer::Reset() {
    GestureRecognizer::Reset();
    _finger = -1;
    _delta = glm::vec2(0.0f);
    _distance = glm::vec2(0.0f);
}

void PanGestureRecognizer::ProcessTouches(const std::vector<Touch>& touches) {
    if (_finger < 0) {
        for (const Touch& t : touches) {
            if (t.phase != TouchPhase::Began) continue;
            // The previous gesture leaves its Ended or Failed state in place, so it is cleared
            // here, without an event, before a new finger is taken.
            GestureRecognizer::Reset();
            _finger = t.fingerId;
            _start = _last = _focus = t.position;
            _delta = _distance = glm::vec2(0.0f);
            if (threshold <= 0.0f) SetState(GestureRecognizerState::Began);
            return;
        }
        return;
    }
    const Touch* touch = nullptr;
    for (const Touch& t : touches)
        if (t.fingerId == _finger) touch = &t;
    if (!touch) {  // the finger is gone without an end (should not happen): forget it quietly
        Reset();
        return;
    }
    switch (touch->phase) {
        case TouchPhase::Moved:
            _focus = touch->position;
            if (state() == GestureRecognizerState::Possible) {
                glm::vec2 moved = touch->position - _start;
                // With a threshold of 10, a finger from (100, 100) to (106, 108) has moved exactly
                // 10, so the pan begins with distance (6, 8) and delta 0. Moving _last up to this
                // point keeps that first stretch out of the next delta.
                if (glm::length(moved) < threshold) return;
                _distance = moved;
                _delta = glm::vec2(0.0f);
                _last = touch->position;
                SetState(GestureRecognizerState::Began);
            } else {
                _delta = touch->position - _last;
                _last = touch->position;
                _distance = touch->position - _start;
                SetState(GestureRecognizerState::Executing);
            }
            return;
        case TouchPhase::Ended:
        case TouchPhase::Canceled: {
            _focus = touch->position;
            _delta = touch->position - _last;
            _distance = touch->position - _start;
            bool began =
                state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Executing;
            // Released before the event fires, so the recogniser is already free for the next
            // finger when callbacks run.
            _finger = -1;
            SetState(began ? GestureRecognizerState::Ended : GestureRecognizerState::Failed);
            return;
        }
        case TouchPhase::Began:
        case TouchPhase::Stationary:
            return;
    }
}

GestureService& GestureService::Current() {
    return Engine::Current().Module<InputModule>().gestures();
}

void GestureService::AddGesture(std::shared_ptr<GestureRecognizer> gesture) {
    if (!gesture || gesture->_registered) return;
    gesture->_registered = true;
    _gestures.push_back(std::move(gesture));
}

void GestureService::RemoveGesture(const std::shared_ptr<GestureRecognizer>& gesture) {
    RemoveGesture(gesture.get());
}

void GestureService::RemoveGesture(GestureRecognizer* gesture) {
    if (!gesture) return;
    auto it =
        std::find_if(_gestures.begin(), _gestures.end(), [&](const auto& g) { return g.get() == gesture; });
    if (it == _gestures.end()) return;
    // The flag and the reset come before the erase, because erasing may drop the last owner and
    // destroy the recogniser. During Process the snapshot still holds a share, so a recogniser can
    // remove itself from its own callback.
    gesture->_registered = false;
    gesture->Reset();
    _gestures.erase(it);
}

void GestureService::Process(const std::vector<Touch>& touches) {
    if (_gestures.empty()) return;
    // A state callback may add or remove recognisers: walk a copy, skip the ones removed meanwhile.
    _snapshot.assign(_gestures.begin(), _gestures.end());
    for (const auto& g : _snapshot)
        if (g->_registered) g->ProcessTouches(touches);
    _snapshot.clear();
}

}  // namespace engine
