#include "services/abtesting/ABTestingManager.h"

#include "engine/core/TypeRegistry.h"
#include "services/KVManager.h"

namespace {
const engine::TypeRegistration<ABTestingManager, BaseManager> kType{"ABTestingManager"};
}  // namespace

void ABTestingManager::Awake() {
    KVMANAGER->SetSlot(this);
}
