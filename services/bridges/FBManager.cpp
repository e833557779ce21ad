#include "services/bridges/FBManager.h"

#include "engine/core/TypeRegistry.h"
#include "services/KVManager.h"

namespace {
const engine::TypeRegistration<FBManager, BaseManager> kType{"FBManager"};
}  // namespace

void FBManager::Awake() {
    KVMANAGER->SetSlot(this);
}
