#pragma once

#include <functional>

namespace engine {

/// Registers a function that clears process-wide state (static slots, singletons' instances, static
/// events). Every engine runs them all when it starts and when it ends, so each run (and each test)
/// starts clean. Declare one as a static object in the source file of the class.
class StaticReset {
public:
    explicit StaticReset(std::function<void()> reset);
    static void RunAll();
};

}  // namespace engine
