#include "services/consent/GdprManager.h"

#include "engine/core/TypeRegistry.h"
#include "services/KVManager.h"

namespace {
const engine::TypeRegistration<GdprManager, BaseManager> kType{"GdprManager"};
}  // namespace

void GdprManager::Awake() {
    KVMANAGER->SetSlot(this);
}
