#include "services/consent/GdprManager.h"

#include "engine/assets/Instantiate.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Platform.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "services/KVManager.h"
#include "services/ads/AdsManager.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/bridges/MmpManager.h"
#include "services/data/KVDataManager.h"

namespace {
const engine::TypeRegistration<GdprManager, BaseManager> kType{"GdprManager"};

void SetActive(engine::GameObject* go, bool active) {
    if (go) go->SetActive(active);
}

// The search resumes after the inserted text, so a replacement that contains the searched text
// cannot loop forever. With "Pop" for "[GAME]", "[GAME] and [GAME]" first becomes "Pop and
// [GAME]"; the search goes on from index 3 and finds the second one at 8.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}
}  // namespace

void GdprManager::Fields(engine::FieldVisitor& f) {
    BaseManager::Fields(f);
    f("canvas", canvas);
    f("pfBPrivacy", pfBPrivacy);
    f("gridPrivacies", gridPrivacies);
    f("step1", step1);
    f("step2", step2);
    f("step3", step3);
    f("bS1Accept", bS1Accept);
    f("bS1No", bS1No);
    f("bS2Accept", bS2Accept);
    f("bS2Next", bS2Next);
    f("bS3Accept", bS3Accept);
    f("bS3Back", bS3Back);
    f("togAnalytics", togAnalytics);
    f("togAds", togAds);
    f("texts", texts);
    f("privacyPartners", privacyPartners);
}

void GdprManager::Awake() {
    KVMANAGER->SetSlot(this);
    // The list has to be built before the buttons, which are made from it.
    BuildPrivacies();
    MakePrivacyButtons();
    HideAllSteps();
    ReplaceGameName();
    BindButtons();
}

void GdprManager::BuildPrivacies() {
    privacies.clear();
    privacies.push_back({MAKER_LABEL, AdsManager::DATA_PRIVACY_URL, true});
    if (privacyPartners)
        privacies.insert(privacies.end(), privacyPartners->partners.begin(), privacyPartners->partners.end());
}

void GdprManager::MakePrivacyButtons() {
    if (!pfBPrivacy || !gridPrivacies) return;
    for (const Privacy& privacy : privacies) {
        if (!privacy.display) continue;
        engine::GameObject* copy = engine::Instantiate(pfBPrivacy->gameObject(), gridPrivacies->transform());
        // The template may be inactive, so each copy is switched on explicitly.
        copy->SetActive(true);
        if (auto* label = copy->GetComponentInChildren<engine::Text>(true)) label->SetText(privacy.label);
        // The handler owns a copy of the link, so it does not depend on the privacies list staying
        // unchanged.
        if (auto* button = copy->GetComponent<engine::Button>())
            button->onClick.Add(this, [link = privacy.link] { engine::Platform::OpenURL(link); });
    }
}

void GdprManager::ReplaceGameName() {
    const std::string& product = engine::Platform::productName();
    for (const auto& text : texts)
        if (text) ReplaceAll(text->text, "[GAME]", product);
}

void GdprManager::BindButtons() {
    if (bS1Accept) bS1Accept->onClick.Add(this, [this] { Accept(); });
    if (bS2Accept) bS2Accept->onClick.Add(this, [this] { Accept(); });
    if (bS1No) bS1No->onClick.Add(this, [this] { ShowStep2(); });
    if (bS2Next) bS2Next->onClick.Add(this, [this] { ShowStep3(); });
    if (bS3Back) bS3Back->onClick.Add(this, [this] { ShowStep2(); });
    if (bS3Accept) bS3Accept->onClick.Add(this, [this] { ConfirmToggles(); });
}

// The toggles are reloaded at each opening, which discards changes the player made earlier without
// confirming them.
void GdprManager::Show(std::function<void()> action) {
    KVDataManager* data = KVMANAGER->dataManager();
    if (togAnalytics) togAnalytics->SetIsOn(data->GetGdprAnalytics());
    if (togAds) togAds->SetIsOn(data->GetGdprAds());
    _action = std::move(action);
    ShowStep(step1.get());
}

void GdprManager::Accept() {
    KVDataManager* data = KVMANAGER->dataManager();
    data->SetGdprAnalytics(true);
    data->SetGdprAds(true);
    Finish();
}

// Only step 3 saves what the toggles show. A toggle that is not set in the scene counts as a
// refusal.
void GdprManager::ConfirmToggles() {
    KVDataManager* data = KVMANAGER->dataManager();
    data->SetGdprAnalytics(togAnalytics && togAnalytics->isOn());
    data->SetGdprAds(togAds && togAds->isOn());
    Finish();
}

void GdprManager::Finish() {
    HideAllSteps();
    ApplyAnalyticsConsent();
    // A screen opened without a callback just closes.
    if (_action) _action();
}

void GdprManager::ApplyAnalyticsConsent() {
    const bool consent = KVMANAGER->IsAnalyticsConsented();
    engine::AnalyticsSdk& sdk = engine::AnalyticsSdk::Get();
    if (sdk.collectionEnabled() != consent) sdk.SetAnalyticsCollectionEnabled(consent);
    if (MmpManager* mmp = KVMANAGER->mmpManager()) mmp->SetConsent(consent);
    if (AnalyticsManager* analytics = KVMANAGER->analyticsManager()) analytics->OnAnalyticsConsent(consent);
}

void GdprManager::ShowStep2() {
    ShowStep(step2.get());
}

void GdprManager::ShowStep3() {
    ShowStep(step3.get());
}

// Hiding everything first leaves one step visible at a time. It also switches the canvas off, so
// the canvas must be switched on again afterwards.
void GdprManager::ShowStep(engine::GameObject* step) {
    HideAllSteps();
    if (canvas) SetActive(canvas->gameObject(), true);
    SetActive(step, true);
}

void GdprManager::HideAllSteps() {
    if (canvas) SetActive(canvas->gameObject(), false);
    SetActive(step1.get(), false);
    SetActive(step2.get(), false);
    SetActive(step3.get(), false);
}
