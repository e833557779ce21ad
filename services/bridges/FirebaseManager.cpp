/*
 * Keeps the analytics SDK's collection switch in line with the player's consent, once at start and
 * once after the dependency check.
 */
#include "services/bridges/FirebaseManager.h"

#include "engine/core/TypeRegistry.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "services/KVManager.h"

namespace {
const engine::TypeRegistration<FirebaseManager, BaseManager> kType{"FirebaseManager"};
}  // namespace

void FirebaseManager::Start() {
    if (!KVMANAGER->IsAnalyticsConsented()) engine::AnalyticsSdk::Get().SetAnalyticsCollectionEnabled(false);
    engine::AnalyticsSdk::Get().CheckAndFixDependenciesAsync(
        _mainThread.Wrap<engine::DependencyStatus>([](engine::DependencyStatus) {
            // Reads the consent when the check ends, not when it began, so an answer given
            // meanwhile counts.
            engine::AnalyticsSdk::Get().SetAnalyticsCollectionEnabled(KVMANAGER->IsAnalyticsConsented());
        }));
}
