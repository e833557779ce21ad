/*
 * Starts each callback on its own thread and joins them on request or at destruction.
 */
#include "engine/sdk/WorkerCallbacks.h"

namespace engine {

WorkerCallbacks::~WorkerCallbacks() {
    Join();
}

void WorkerCallbacks::Run(std::function<void()> work) {
    std::lock_guard<std::mutex> lock(_mutex);
    _threads.emplace_back(std::move(work));
}

void WorkerCallbacks::Join() {
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        threads.swap(_threads);
    }
    // The mutex is free here, since a running callback that calls Run needs it too.
    for (std::thread& t : threads) t.join();
}

}  // namespace engine
