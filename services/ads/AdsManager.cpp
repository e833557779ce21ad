#include "services/ads/AdsManager.h"

#include "engine/core/TypeRegistry.h"
#include "services/KVManager.h"

namespace {
const engine::TypeRegistration<AdsManager, BaseManager> kType{"AdsManager"};
}  // namespace

void AdsManager::Awake() {
    KVMANAGER->SetSlot(this);
}
