#include "services/i18n/I18nManager.h"

#include "engine/core/TypeRegistry.h"
#include "services/KVManager.h"

namespace {
const engine::TypeRegistration<I18nManager, BaseManager> kType{"I18nManager"};
}  // namespace

void I18nManager::Awake() {
    KVMANAGER->SetSlot(this);
}
