#include "services/settings/SettingManager.h"

#include "engine/assets/TypeRegistry.h"
#include "services/KVManager.h"

namespace {
const engine::TypeRegistration<SettingManager, BaseManager> kType{"SettingManager"};
}  // namespace

void SettingManager::Awake() {
    KVMANAGER->SetSlot(this);
}
