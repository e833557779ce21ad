/*
 * Drives the settings screen: the sound, music and vibration switches, the language list, the
 * privacy button and the version label. Awake shows the buttons the configuration allows, then
 * Start adds the languages and connects most of the clicks. A click on a switch toggles the value
 * saved in the data manager, and UpdateIHM reads it back to recolour the buttons. The hub must
 * already hold the services that Awake and Start call.
 */
#include "services/settings/SettingManager.h"

#include <string>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Application.h"
#include "engine/assets/Instantiate.h"
#include "engine/platform/Platform.h"
#include "engine/sdk/AdMediation.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "services/KVConfig.h"
#include "services/KVManager.h"
#include "services/abtesting/ABTestingManager.h"
#include "services/ads/AdsManager.h"
#include "services/data/KVDataManager.h"
#include "services/haptics/VibrationManager.h"
#include "services/i18n/I18nManager.h"
#include "services/i18n/I18nResourcesManager.h"
#include "services/i18n/LangSelector.h"
#include "services/sound/SoundManager.h"

using namespace engine;

namespace {
const TypeRegistration<SettingManager, BaseManager> kType{"SettingManager"};

// A null button is accepted, so a layout may leave any of these buttons out.
void SetActive(const Ref<Button>& button, bool active) {
    if (button) button->gameObject()->SetActive(active);
}

bool ActiveSelf(const Ref<Button>& button) {
    return button && button->gameObject()->activeSelf();
}

void Tint(const Ref<Button>& button, bool on) {
    Image* image = button ? button->gameObject()->GetComponent<Image>() : nullptr;
    if (image) image->color = on ? SettingManager::COLOR_ON : SettingManager::COLOR_OFF;
}
}  // namespace

const Color SettingManager::COLOR_ON{1.0f, 1.0f, 1.0f, 1.0f};
const Color SettingManager::COLOR_OFF{0.7f, 0.7f, 0.7f, 1.0f};

void SettingManager::Fields(FieldVisitor& f) {
    BaseManager::Fields(f);
    f("content", content);
    f("bClose", bClose);
    f("bCloseBlackBG", bCloseBlackBG);
    f("bDataPrivacy", bDataPrivacy);
    f("bSoundEffect", bSoundEffect);
    f("bSoundMusic", bSoundMusic);
    f("bVibration", bVibration);
    f("panelBts", panelBts);
    f("bLang", bLang);
    f("langsContent", langsContent);
    f("langSelectors", langSelectors);
    f("tVersion", tVersion);
    f("bVersion", bVersion);
}

void SettingManager::Awake() {
    UpdateCanvasScaler();
    KVMANAGER->SetSlot(this);
    const KVConfig& config = *KVMANAGER->kvConfig;
    SetActive(bSoundEffect, config.SoundEffect);
    SetActive(bSoundMusic, config.SoundMusic);
    SetActive(bVibration, config.Vibration);
    // Stays hidden until InitLangs finds at least two tables and a selector to copy.
    SetActive(bLang, false);
    if (tVersion) {
        std::string version = "v" + Platform::version() + "  sdk" + std::string(KVConfig::VERSION);
        const std::string sample = KVMANAGER->abTestingManager()->GetPlayerSample();
        // A player without a sample gets no suffix; for a sample "B" the label ends in " (B)".
        if (!sample.empty()) version += " (" + sample + ")";
        tVersion->SetText(std::move(version));
    }
    if (bVersion) bVersion->onClick.Add(this, [this] { OnVersionClick(); });
}

void SettingManager::Start() {
    // Must come before the panel test below, because it may activate bLang. With all three
    // switches off in the configuration and a single language, no button is active and the panel
    // is hidden.
    InitLangs();
    if (panelBts) {
        panelBts->SetActive(ActiveSelf(bSoundEffect) || ActiveSelf(bSoundMusic) || ActiveSelf(bVibration) ||
                            ActiveSelf(bLang));
    }
    if (bClose) bClose->onClick.Add(this, [this] { Close(); });
    if (bCloseBlackBG) bCloseBlackBG->onClick.Add(this, [this] { Close(); });
    if (bDataPrivacy) bDataPrivacy->onClick.Add(this, [] { KVMANAGER->adsManager()->DisplayGDPR(); });
    if (bSoundEffect)
        bSoundEffect->onClick.Add(this, [this] {
            KVMANAGER->dataManager()->ToggleSoundEffect();
            UpdateIHM();
        });
    if (bSoundMusic)
        bSoundMusic->onClick.Add(this, [this] {
            // Saved before CheckStartStopMusic is called, so that the sound manager can act on the
            // new value.
            KVMANAGER->dataManager()->ToggleSoundMusic();
            KVMANAGER->soundManager()->CheckStartStopMusic();
            UpdateIHM();
        });
    if (bVibration)
        bVibration->onClick.Add(this, [this] {
            // The toggle comes first because _VibrationCheck reads the saved setting when the
            // impact is requested.
            KVMANAGER->dataManager()->ToggleVibration();
            // Confirms turning vibration on; once off, the impact is silent.
            KVMANAGER->vibrationManager()->LightImpact(0.03f, "");
            UpdateIHM();
        });
    UpdateIHM();
}

void SettingManager::Show() {
    if (content) content->SetActive(true);
    // The language list starts closed each time, even if the screen was left with it open.
    if (langsContent) langsContent->gameObject()->SetActive(false);
}

void SettingManager::UpdateCanvasScaler() {
    CanvasScaler* scaler = gameObject()->GetComponent<CanvasScaler>();
    if (!scaler) return;
    // The test is strict, so a square screen gets 0, as a portrait one does.
    scaler->SetMatchWidthOrHeight(Screen::width() > Screen::height() ? WIDE_MATCH : 0.0f);
}

void SettingManager::UpdateIHM() {
    const KVConfig& config = *KVMANAGER->kvConfig;
    const KVDataManager& data = *KVMANAGER->dataManager();
    if (config.SoundEffect) Tint(bSoundEffect, data.GetSoundEffect());
    if (config.SoundMusic) Tint(bSoundMusic, data.GetSoundMusic());
    if (config.Vibration) Tint(bVibration, data.GetVibration());
}

void SettingManager::InitLangs() {
    I18nManager* i18n = KVMANAGER->i18nManager();
    const I18nResourcesManager* tables = i18n->i18NResourcesManager.get();
    // A single table leaves nothing to choose, so bLang keeps the hidden state set in Awake.
    if (!tables || tables->i18ns.size() < 2) return;
    if (!bLang || langSelectors.empty() || !langSelectors.front()) return;
    SetActive(bLang, true);
    Image* flag = bLang->gameObject()->GetComponent<Image>();
    // Handed to every selector as its callback. LangSelector runs it after SetLanguage, so
    // GetCurrentSprite already answers for the new language; the list is then closed.
    auto showCurrentFlag = [this, flag = Ref<Image>(flag)] {
        if (flag) flag->sprite = KVMANAGER->i18nManager()->GetCurrentSprite();
        if (langsContent) langsContent->gameObject()->SetActive(false);
    };
    if (flag) flag->sprite = i18n->GetCurrentSprite();
    LangSelector* first = langSelectors.front().get();
    for (const auto& [code, table] : tables->i18ns) {
        // The "EN" table reuses the first selector, and each other table gets a copy of it. With
        // tables "DE", "EN" and "FR", two copies are made and three selectors are set up.
        LangSelector* selector =
            code == "EN" ? first : Instantiate(first->gameObject(), langsContent.get())->GetComponent<LangSelector>();
        selector->Init(code, showCurrentFlag);
    }
    bLang->onClick.Add(this, [this] {
        if (langsContent) langsContent->gameObject()->SetActive(true);
    });
}

void SettingManager::OnVersionClick() {
    const float now = Time::time();
    // Measured in frames, a gap of exactly the limit reads a hair short of it; it counts as reached.
    if (now - _versionLastClick + kTimeEpsilon < DOUBLE_TAP_TIME) AdMediationSdk::Get().ShowMediationDebugger();
    // Updated on every click, so of three quick taps the second and the third each open the
    // debugger.
    _versionLastClick = now;
}

void SettingManager::Close() {
    if (content) content->SetActive(false);
}
