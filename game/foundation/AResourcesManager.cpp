/*
 * Decides whether loader messages reach the log, by asking a replaceable source for a set of
 * switch bits.
 */
#include "game/foundation/AResourcesManager.h"

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"

std::function<int()> AResourcesManager::activeLogsSource;

namespace {
engine::StaticReset g_reset([] { AResourcesManager::activeLogsSource = nullptr; });
constexpr int kLKResourceLoad = 1;
}  // namespace

int AResourcesManager::ActiveLogs() {
    return activeLogsSource ? activeLogsSource() : 0;
}

void AResourcesManager::DebugLog(const std::string& message) {
    // Tests bit 0 alone: switches of 3 let the message through, while 2 or an unset source drop
    // it.
    if ((ActiveLogs() & kLKResourceLoad) == 0) return;
    engine::Log::Info("[KV - Ressource Loader] {}", message);
}
