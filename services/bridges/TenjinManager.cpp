#include "services/bridges/TenjinManager.h"

#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"
#include "engine/sdk/Attribution.h"
#include "services/KVManager.h"
#include "services/analytics/RequestManager.h"

namespace {
const engine::TypeRegistration<TenjinManager, MmpBaseManager> kType{"TenjinManager"};
}  // namespace

void TenjinManager::Fields(engine::FieldVisitor& f) {
    MmpBaseManager::Fields(f);
    f("API_KEY", API_KEY);
}

void TenjinManager::Init() {
    if (_tenjin) return;
    _tenjin = engine::AttributionSdk::Get().GetInstance(API_KEY);
    _tenjin->SetCustomerUserId(KVMANAGER->requestManager()->GetDeviceKey());
    _tenjin->Connect();
    _tenjin->SubscribeAdMediationImpressions();
}

void TenjinManager::SendEvent(std::string_view eventName) {
    if (_tenjin) _tenjin->SendEvent(std::string(eventName));
}

void TenjinManager::OnApplicationPause(bool paused) {
    if (!paused) Init();
}
