/*
 * Holds work until its due time on the unscaled clock, then runs it from a handler registered for
 * the main-thread-queue phase, where due items leave _pending, are sorted and go one by one
 * through GuardedCall.
 */
#include "engine/platform/CallbackQueue.h"

#include <algorithm>

#include "engine/core/CallbackGuard.h"

namespace engine {

CallbackQueue::CallbackQueue(Engine& engine) : _engine(engine) {
    _engine.AddPhaseHandler(FramePhase::MainThreadQueue, [this] { Deliver(); });
}

void CallbackQueue::After(float seconds, std::function<void()> work) {
    const TimeState& t = _engine.time();
    // Negative seconds count as 0, so the work is due at once.
    _pending.push_back(
        Item{t.unscaledTime + std::max(0.0f, seconds), _nextSeq++, t.frameCount, std::move(work)});
}

void CallbackQueue::Deliver() {
    if (_pending.empty()) return;
    const TimeState& t = _engine.time();
    for (size_t i = 0; i < _pending.size();) {
        Item& item = _pending[i];
        // Work scheduled with 0 seconds in frame 10 is already due, yet the frame test holds it
        // until frame 11.
        if (item.frame < t.frameCount && item.due <= t.unscaledTime + kTimeEpsilon) {
            _ready.push_back(std::move(item));
            _pending.erase(_pending.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    if (_ready.empty()) return;
    std::sort(_ready.begin(), _ready.end(),
              [](const Item& a, const Item& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    // Work may schedule more; it lands in _pending for a later frame.
    std::vector<Item> ready;
    ready.swap(_ready);
    for (Item& item : ready) GuardedCall(nullptr, "a main-thread callback", item.work);
    ready.clear();
    if (_ready.empty()) _ready.swap(ready);  // keep the capacity
}

}  // namespace engine
