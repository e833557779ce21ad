/*
 * Waking only puts the manager in its KVMANAGER slot; no notification work is started.
 */
#include "services/consent/PushNotificationManager.h"

#include "engine/core/TypeRegistry.h"
#include "services/KVManager.h"

namespace {
const engine::TypeRegistration<PushNotificationManager, BaseManager> kType{"PushNotificationManager"};
}  // namespace

void PushNotificationManager::Awake() {
    KVMANAGER->SetSlot(this);
}
