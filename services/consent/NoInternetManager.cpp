/*
 * Does nothing at wake-up beyond putting the manager in its KVMANAGER slot.
 */
#include "services/consent/NoInternetManager.h"

#include "engine/core/TypeRegistry.h"
#include "services/KVManager.h"

namespace {
const engine::TypeRegistration<NoInternetManager, BaseManager> kType{"NoInternetManager"};
}  // namespace

void NoInternetManager::Awake() {
    KVMANAGER->SetSlot(this);
}
