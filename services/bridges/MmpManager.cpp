/*
 * Forwards initialisation, events and consent to each attribution manager in _mmps. Awake fills
 * that list from the configuration, and the other methods skip references that are empty.
 */
#include "services/bridges/MmpManager.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "services/KVConfig.h"
#include "services/KVManager.h"
#include "services/bridges/TenjinManager.h"

namespace {
const engine::TypeRegistration<MmpBaseManager, BaseManager> kBase{"MmpBaseManager"};
const engine::TypeRegistration<MmpManager, BaseManager> kType{"MmpManager"};
}  // namespace

void MmpManager::Fields(engine::FieldVisitor& f) {
    BaseManager::Fields(f);
    f("tenjinManager", tenjinManager);
}

void MmpManager::Awake() {
    KVMANAGER->SetSlot(this);
    // Without MmpTenjin the list stays empty: events and consent then reach no manager, yet Init
    // still fires OnMmpsInit.
    if (KVMANAGER->kvConfig->MmpTenjin) _mmps.emplace_back(tenjinManager.get());
}

void MmpManager::Start() {
    SetConsent(KVMANAGER->IsAnalyticsConsented());
}

void MmpManager::Init() {
    for (const auto& mmp : _mmps) {
        if (!mmp) continue;
        // The object is activated before its manager's Init runs, so Init works on an active
        // object.
        mmp->gameObject()->SetActive(true);
        mmp->Init();
    }
    OnMmpsInit.Invoke();
    _isInit = true;
}

void MmpManager::SendEvent(std::string_view eventName) {
    for (const auto& mmp : _mmps)
        if (mmp) mmp->SendEvent(eventName);
}

void MmpManager::SetConsent(bool consent) {
    for (const auto& mmp : _mmps)
        if (mmp) mmp->SetConsent(consent);
}
