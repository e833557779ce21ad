#pragma once

#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>

#include "engine/core/Engine.h"

/// Hands callbacks that an SDK may deliver on a thread of its own to the engine's main thread, where
/// they run in the main-thread-queue phase of a frame, and only while their owner lives. Make and
/// destroy it on the main thread, as a member of the component that owns the callbacks.
class MainThreadHandoff {
public:
    MainThreadHandoff() : _state(std::make_shared<State>(State{&engine::Engine::Current(), true})) {}
    ~MainThreadHandoff() { _state->alive = false; }
    MainThreadHandoff(const MainThreadHandoff&) = delete;
    MainThreadHandoff& operator=(const MainThreadHandoff&) = delete;

    /// A callback that may be called from any thread: each call queues `work` with copies of its
    /// arguments for the main thread. `work` may be released on the SDK's thread, so it holds plain
    /// pointers to its owner (guarded by this handoff), never engine references.
    template <class... Args, class Work>
    std::function<void(Args...)> Wrap(Work work) {
        auto shared = std::make_shared<const std::function<void(Args...)>>(std::move(work));
        return [state = _state, shared](Args... args) {
            state->engine->Post([state, shared, values = std::make_tuple(std::decay_t<Args>(args)...)] {
                if (state->alive) std::apply(*shared, values);
            });
        };
    }

private:
    struct State {
        engine::Engine* engine;
        // Read and written on the main thread only.
        bool alive;
    };
    std::shared_ptr<State> _state;
};
