/*
 * Collection is switched on through the handoff, so this happens on the main thread, and not at
 * all if the manager is destroyed before the check ends.
 */
#include "services/bridges/FirebaseManager.h"

#include "engine/core/TypeRegistry.h"
#include "engine/sdk/AnalyticsSdk.h"

namespace {
const engine::TypeRegistration<FirebaseManager, BaseManager> kType{"FirebaseManager"};
}  // namespace

void FirebaseManager::Start() {
    engine::AnalyticsSdk::Get().CheckAndFixDependenciesAsync(_mainThread.Wrap<engine::DependencyStatus>(
        [](engine::DependencyStatus) { engine::AnalyticsSdk::Get().SetAnalyticsCollectionEnabled(true); }));
}
