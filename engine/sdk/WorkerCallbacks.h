#pragma once

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

/// Runs SDK callbacks on threads of their own, as the real SDKs may deliver some of theirs (the
/// attribution deep link, the analytics dependency check's continuation) outside the main thread. The
/// stand-ins use it only when their settings ask for it. Destruction joins every thread.
class WorkerCallbacks : public EngineModule {
public:
    explicit WorkerCallbacks(Engine&) {}
    ~WorkerCallbacks() override;

    /// Starts `work` on a new thread and returns at once.
    void Run(std::function<void()> work);
    /// Waits until every callback started so far has returned. For tests and shutdown.
    void Join();

    static WorkerCallbacks& Current() { return Engine::Current().Module<WorkerCallbacks>(); }

private:
    std::mutex _mutex;
    std::vector<std::thread> _threads;
};

}  // namespace engine
