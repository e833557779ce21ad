#include "services/analytics/RequestManager.h"

#include "engine/core/StaticReset.h"
#include "engine/core/TypeRegistry.h"
#include "services/KVConfig.h"
#include "services/KVManager.h"

namespace {
const engine::TypeRegistration<RequestManager, BaseManager> kType{"RequestManager"};

std::string& Root() {
    static std::string root;
    return root;
}
const engine::StaticReset kReset{[] { Root().clear(); }};
}  // namespace

const std::string& RequestManager::ApiRoot() {
    return Root();
}

void RequestManager::SetApiRoot(std::string root) {
    Root() = std::move(root);
}

void RequestManager::Awake() {
    KVMANAGER->SetSlot(this);
}

std::string RequestManager::GetDeviceKey() const {
    return KVMANAGER->kvConfig->deviceKey();
}
