#include "services/settings/SettingManager.h"

#include "engine/core/TypeRegistry.h"
#include "services/KVManager.h"

namespace {
const engine::TypeRegistration<SettingManager, BaseManager> kType{"SettingManager"};
}  // namespace

void SettingManager::Awake() {
    KVMANAGER->SetSlot(this);
}
