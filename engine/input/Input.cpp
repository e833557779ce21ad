/*
 * Queues raw touch and key events and turns them into per-frame state. TouchScript stamps each
 * event with a due frame, and QueueKey stores key changes without one. Once per frame Step applies
 * the keys, then the due touch events, then dispatches the touches: an interceptor may claim a
 * touch when it begins, and the unclaimed ones go to the gesture service. Events that cannot be
 * applied yet stay queued in their order, so quick changes spread over several frames instead of
 * being lost. The static Input functions forward to the current engine's module.
 */
#include "engine/input/Input.h"

#include <algorithm>

namespace engine {

namespace {
bool Contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}
// Without a current engine the answer is 1, so a script can be filled before an engine exists.
int UpcomingFrame() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->time().frameCount + 1 : 1;
}
}  // namespace

// ---- TouchScript ------------------------------------------------------------------------------

int TouchScript::Schedule() {
    // The cursor never lies in the past: after an idle stretch it jumps to the upcoming frame. At
    // frameCount 10, a Down is due at 11, and after Wait(2) an Up is due at 13.
    _cursorFrame = std::max(_cursorFrame, UpcomingFrame());
    return _cursorFrame;
}

TouchScript& TouchScript::Down(int fingerId, glm::vec2 position) {
    _events.push_back({Kind::Down, fingerId, position, Schedule()});
    return *this;
}

TouchScript& TouchScript::Move(int fingerId, glm::vec2 position) {
    _events.push_back({Kind::Move, fingerId, position, Schedule()});
    return *this;
}

TouchScript& TouchScript::Up(int fingerId) {
    _events.push_back({Kind::Up, fingerId, glm::vec2(0.0f), Schedule()});
    return *this;
}

TouchScript& TouchScript::Wait(int frames) {
    // Brings a stale cursor up to date first; otherwise the wait would be counted from an old
    // frame and could vanish.
    Schedule();
    _cursorFrame += std::max(0, frames);
    return *this;
}

TouchScript& TouchScript::Tap(glm::vec2 position, int fingerId) {
    return Down(fingerId, position).Wait(1).Up(fingerId);
}

TouchScript& TouchScript::Drag(glm::vec2 from, glm::vec2 to, int frames, int fingerId) {
    Down(fingerId, from);
    frames = std::max(1, frames);
    for (int i = 1; i <= frames; ++i) {
        // The fraction ends at exactly 1, so the last move lands on the target. Dragging from x 0
        // to 100 in 4 frames at frameCount 10 gives Down at 11, moves to 25, 50, 75 and 100 at 12
        // to 15, and Up at 16.
        float t = static_cast<float>(i) / static_cast<float>(frames);
        Wait(1).Move(fingerId, from + (to - from) * t);
    }
    return Wait(1).Up(fingerId);
}

// ---- InputModule ------------------------------------------------------------------------------

InputModule::InputModule(Engine& engine) : _engine(engine) {
    _touches.reserve(10);
    _freeTouches.reserve(10);
    _fingersThisFrame.reserve(10);
    _blocked.reserve(10);
    // The handler captures this, so the module must stay at the same address for as long as the
    // engine can run the phase.
    engine.AddPhaseHandler(FramePhase::Input, [this] { Step(); });
}

void InputModule::AddInterceptor(TouchInterceptor* interceptor) {
    if (std::find(_interceptors.begin(), _interceptors.end(), interceptor) == _interceptors.end())
        _interceptors.push_back(interceptor);
}

void InputModule::RemoveInterceptor(TouchInterceptor* interceptor) {
    std::erase(_interceptors, interceptor);
    // Claims hold raw pointers, so they must go together with the interceptor. A finger it held
    // then reaches the gestures in mid-touch, where an idle pan ignores it because it waits for a
    // Began phase.
    std::erase_if(_claimed, [&](const auto& c) { return c.second == interceptor; });
}

void InputModule::Step() {
    int frame = _engine.time().frameCount;
    // Keys go first, so interceptors and gesture callbacks run by Dispatch already see this
    // frame's key state.
    ApplyKeyEvents(frame);
    ApplyTouchEvents(frame);
    Dispatch();
}

Touch* InputModule::FindTouch(int fingerId) {
    for (Touch& t : _touches)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

bool InputModule::IsClaimed(int fingerId) const {
    for (const auto& c : _claimed)
        if (c.first == fingerId) return true;
    return false;
}

void InputModule::ApplyTouchEvents(int frame) {
    // Touches that ended last frame are gone; the others stand still unless an event moves them.
    std::erase_if(_touches, [&](const Touch& t) {
        bool gone = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        // The claim outlives the Ended frame so that its owner is told of the end; dropping it
        // here lets the same finger id be claimed afresh.
        if (gone) std::erase_if(_claimed, [&](const auto& c) { return c.first == t.fingerId; });
        return gone;
    });
    for (Touch& t : _touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = glm::vec2(0.0f);
    }
    auto& events = _script._events;
    if (events.empty()) return;
    _fingersThisFrame.clear();
    _blocked.clear();
    size_t kept = 0;
    // Compacts the queue in place: kept events are written back at index kept, which never passes
    // i. With Down, Move and Up of one finger all due at frame 5, Down applies at 5, Move at 6 and
    // Up at 7, while other fingers proceed independently.
    for (size_t i = 0; i < events.size(); ++i) {
        const TouchScript::RawEvent e = events[i];
        // Once one event of a finger is held back, its later ones must wait too, or an Up could
        // overtake its Move.
        bool keep = Contains(_blocked, e.fingerId) || e.dueFrame > frame;
        if (!keep) {
            bool touched = Contains(_fingersThisFrame, e.fingerId);
            Touch* t = FindTouch(e.fingerId);
            switch (e.kind) {
                case TouchScript::Kind::Down:
                    // A Down after this frame's Up waits for the next frame. One for a finger that
                    // was already down falls through both branches and is dropped.
                    if (touched) {
                        keep = true;
                    } else if (!t) {
                        _touches.push_back(Touch{e.fingerId, e.position, glm::vec2(0.0f), TouchPhase::Began});
                        _fingersThisFrame.push_back(e.fingerId);
                    }
                    break;
                case TouchScript::Kind::Move:
                    // Only a move may join an earlier move of the same frame; after a Began or
                    // Ended it waits, so that phase stays visible for a whole frame.
                    if (touched && (!t || t->phase != TouchPhase::Moved)) {
                        keep = true;
                    } else if (t) {
                        // Accumulates over merged moves: from x 10 to 15 and then to 22 gives a
                        // delta of 12 in one frame.
                        t->deltaPosition += e.position - t->position;
                        t->position = e.position;
                        t->phase = TouchPhase::Moved;
                        if (!touched) _fingersThisFrame.push_back(e.fingerId);
                    }
                    break;
                case TouchScript::Kind::Up:
                    if (touched) {
                        keep = true;
                    } else if (t) {
                        t->phase = TouchPhase::Ended;
                        _fingersThisFrame.push_back(e.fingerId);
                    }
                    break;
            }
        }
        if (keep) {
            if (!Contains(_blocked, e.fingerId)) _blocked.push_back(e.fingerId);
            events[kept++] = e;
        }
    }
    events.resize(kept);
}

void InputModule::Dispatch() {
    _freeTouches.clear();
    for (const Touch& t : _touches) {
        TouchInterceptor* owner = nullptr;
        for (const auto& c : _claimed)
            if (c.first == t.fingerId) owner = c.second;
        if (owner) {
            owner->ClaimedTouch(t);
            continue;
        }
        bool claimed = false;
        // Claiming is possible only in the Began frame. Interceptors are asked in the order they
        // were added, the first to accept wins, and its ClaimedTouch calls start with the next
        // frame.
        if (t.phase == TouchPhase::Began) {
            for (TouchInterceptor* interceptor : _interceptors) {
                if (interceptor->ClaimTouch(t)) {
                    _claimed.emplace_back(t.fingerId, interceptor);
                    claimed = true;
                    break;
                }
            }
        }
        if (!claimed) _freeTouches.push_back(t);
    }
    _gestures.Process(_freeTouches);
}

void InputModule::QueueKey(KeyCode key, bool down) {
    // Later code indexes the key arrays without a check, so out-of-range keys must be stopped
    // here.
    if (key == KeyCode::None || key >= KeyCode::Count) return;
    _keyEvents.push_back({key, down});
}

void InputModule::ApplyKeyEvents(int frame) {
    if (_keyEvents.empty()) return;
    // One change per key and frame, so a press and a release queued together span two frames.
    bool changed[static_cast<size_t>(KeyCode::Count)] = {};
    size_t kept = 0;
    for (size_t i = 0; i < _keyEvents.size(); ++i) {
        KeyEvent e = _keyEvents[i];
        size_t k = static_cast<size_t>(e.key);
        // Later events of a key that already changed wait, even redundant ones, which keeps their
        // order. An event that would not change the held state, such as a repeated press, is
        // otherwise dropped.
        if (changed[k]) {
            _keyEvents[kept++] = e;
            continue;
        }
        KeyState& s = _keys[k];
        if (e.down && !s.held) {
            s.held = true;
            s.downFrame = frame;
            changed[k] = true;
        } else if (!e.down && s.held) {
            s.held = false;
            s.upFrame = frame;
            changed[k] = true;
        }
    }
    _keyEvents.resize(kept);
}

bool InputModule::GetKey(KeyCode key) const {
    return key < KeyCode::Count && _keys[static_cast<size_t>(key)].held;
}
bool InputModule::GetKeyDown(KeyCode key) const {
    // Comparing frame numbers makes the answer expire by itself when the frame advances, with
    // nothing to clear.
    return key < KeyCode::Count && _keys[static_cast<size_t>(key)].downFrame == _engine.time().frameCount;
}
bool InputModule::GetKeyUp(KeyCode key) const {
    return key < KeyCode::Count && _keys[static_cast<size_t>(key)].upFrame == _engine.time().frameCount;
}

// ---- Input ------------------------------------------------------------------------------------

namespace {
InputModule& Module() {
    return Engine::Current().Module<InputModule>();
}
}  // namespace

int Input::touchCount() {
    return static_cast<int>(Module().touches().size());
}
// Returns a copy; a negative or too large index makes at() throw std::out_of_range. The type is
// written engine::Touch because Input::Touch, the function, hides the plain name here.
engine::Touch Input::GetTouch(int index) {
    return Module().touches().at(static_cast<size_t>(index));
}
const std::vector<engine::Touch>& Input::touches() {
    return Module().touches();
}
TouchScript& Input::Touch() {
    return Module().script();
}
bool Input::GetKey(KeyCode key) {
    return Module().GetKey(key);
}
bool Input::GetKeyDown(KeyCode key) {
    return Module().GetKeyDown(key);
}
bool Input::GetKeyUp(KeyCode key) {
    return Module().GetKeyUp(key);
}
void Input::PressKey(KeyCode key) {
    Module().QueueKey(key, true);
}
void Input::ReleaseKey(KeyCode key) {
    Module().QueueKey(key, false);
}
void Input::TapKey(KeyCode key) {
    Module().QueueKey(key, true);
    Module().QueueKey(key, false);
}

}  // namespace engine
