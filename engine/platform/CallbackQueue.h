#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

/// Main-thread delivery of platform and SDK results: work handed in runs in the main-thread-queue
/// phase of a later frame, once the given real (unscaled) seconds have passed, never inside the call
/// that scheduled it. Time scale 0 does not hold it back, as a paused game does not stop an SDK.
class CallbackQueue : public EngineModule {
public:
    explicit CallbackQueue(Engine& engine);

    /// Runs `work` at the first frame after this one at which `seconds` of unscaled time have passed.
    /// Work due in the same frame runs in the order of its due time, then in the order scheduled.
    void After(float seconds, std::function<void()> work);
    /// Work not yet delivered.
    size_t pending() const { return _pending.size(); }

    /// The current engine's queue.
    static CallbackQueue& Current() { return Engine::Current().Module<CallbackQueue>(); }

private:
    struct Item {
        double due;
        uint64_t seq;
        int frame;
        std::function<void()> work;
    };
    void Deliver();

    Engine& _engine;
    std::vector<Item> _pending;
    std::vector<Item> _ready;
    uint64_t _nextSeq = 0;
};

}  // namespace engine
