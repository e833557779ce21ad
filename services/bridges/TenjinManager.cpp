/*
 * Drives the attribution SDK and copies its deferred deep link into tenjinData, which the
 * analytics session shares. Init creates the SDK instance once; until then events are dropped and
 * consent is only remembered. The deep link answer comes back through the main-thread handoff, so
 * the shared data is written on the main thread.
 */
#include "services/bridges/TenjinManager.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"
#include "engine/sdk/Attribution.h"
#include "services/KVManager.h"
#include "services/analytics/RequestManager.h"

namespace {

const engine::TypeRegistration<TenjinManager, MmpBaseManager> kType{"TenjinManager"};

// Compares the whole text without regard to case: "True" passes, while "1" or "true " with a
// trailing space does not.
bool IsTrueText(const std::string& text) {
    constexpr std::string_view kTrue = "true";
    return std::equal(text.begin(), text.end(), kTrue.begin(), kTrue.end(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

using DeepLink = std::map<std::string, std::string>;

// A key missing from the link leaves the field as it was, so an unset text is still written as
// null.
void CopyText(const DeepLink& data, const char* key, AnalyticsManager::Text& field) {
    if (auto it = data.find(key); it != data.end()) field = it->second;
}

void CopyFlag(const DeepLink& data, const char* key, bool& field) {
    if (auto it = data.find(key); it != data.end()) field = IsTrueText(it->second);
}

}  // namespace

void TenjinManager::Fields(engine::FieldVisitor& f) {
    MmpBaseManager::Fields(f);
    f("API_KEY", API_KEY);
}

void TenjinManager::Init() {
    // MmpManager::Init and every resume lead here; this keeps the SDK from being connected twice.
    if (_tenjin) return;
    _tenjin = engine::AttributionSdk::Get().GetInstance(API_KEY);
    // A refusal recorded before the instance existed must be applied before Connect.
    if (_consentRefused) _tenjin->OptOut();
    _tenjin->SetCustomerUserId(KVMANAGER->requestManager()->GetDeviceKey());
    _tenjin->Connect();
    _tenjin->GetDeeplink(
        _mainThread.Wrap<const DeepLink&>([this](const DeepLink& data) { OnDeferredDeeplink(data); }));
    _tenjin->SubscribeAdMediationImpressions();
}

void TenjinManager::OnDeferredDeeplink(const DeepLink& data) {
    AnalyticsManager::TenjinData& d = *tenjinData;
    d.is_init = true;
    CopyText(data, "advertising_id", d.advertising_id);
    CopyText(data, "ad_network", d.ad_network);
    CopyText(data, "campaign_id", d.campaign_id);
    CopyText(data, "campaign_name", d.campaign_name);
    CopyText(data, "site_id", d.site_id);
    CopyText(data, "referrer", d.referrer);
    CopyText(data, "deferred_deeplink_url", d.deferred_deeplink_url);
    CopyFlag(data, "clicked_tenjin_link", d.clicked_tenjin_link);
    CopyFlag(data, "is_first_session", d.is_first_session);
}

void TenjinManager::SendEvent(std::string_view eventName) {
    if (_tenjin) _tenjin->SendEvent(std::string(eventName));
}

void TenjinManager::SetConsent(bool consent) {
    // Stored before the instance check, because MmpManager::Start can pass the consent on before
    // Init has run.
    _consentRefused = !consent;
    if (!_tenjin) return;
    if (consent) {
        _tenjin->OptIn();
    } else {
        _tenjin->OptOut();
    }
}

void TenjinManager::OnApplicationPause(bool paused) {
    if (!paused) Init();
}
