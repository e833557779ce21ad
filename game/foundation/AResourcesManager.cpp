#include "game/foundation/AResourcesManager.h"

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "services/KVConfig.h"
#include "services/KVManager.h"

std::function<int()> AResourcesManager::activeLogsSource;

namespace {
engine::StaticReset g_reset([] { AResourcesManager::activeLogsSource = nullptr; });
constexpr int kLKResourceLoad = 1;
}  // namespace

int AResourcesManager::ActiveLogs() {
    if (KVManager::instance && KVManager::instance->kvConfig)
        return static_cast<int>(KVManager::instance->kvConfig->activeLogs);
    return activeLogsSource ? activeLogsSource() : 0;
}

void AResourcesManager::DebugLog(const std::string& message) {
    if ((ActiveLogs() & kLKResourceLoad) == 0) return;
    engine::Log::Info("[KV - Ressource Loader] {}", message);
}
