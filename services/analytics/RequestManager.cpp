#include "services/analytics/RequestManager.h"

#include "engine/core/TypeRegistry.h"
#include "services/KVConfig.h"
#include "services/KVManager.h"

namespace {
const engine::TypeRegistration<RequestManager, BaseManager> kType{"RequestManager"};
}  // namespace

void RequestManager::Awake() {
    KVMANAGER->SetSlot(this);
}

std::string RequestManager::GetDeviceKey() const {
    return KVMANAGER->kvConfig->deviceKey();
}
