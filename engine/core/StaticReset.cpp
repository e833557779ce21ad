/*
 * Collects reset functions in one process-wide list and runs them in the order of registration.
 */
#include "engine/core/StaticReset.h"

#include <vector>

namespace engine {

namespace {
std::vector<std::function<void()>>& Resets() {
    // Made at first use, so static objects in other source files can register during their own
    // initialisation.
    static std::vector<std::function<void()>> resets;
    return resets;
}
}  // namespace

StaticReset::StaticReset(std::function<void()> reset) { Resets().push_back(std::move(reset)); }

void StaticReset::RunAll() {
    for (auto& reset : Resets()) reset();
}

}  // namespace engine
