#include "services/i18n/I18nManager.h"

#include <algorithm>

#include "engine/assets/Fields.h"
#include "engine/assets/TypeRegistry.h"
#include "services/KVManager.h"
#include "services/data/KVDataManager.h"
#include "services/i18n/I18nElement.h"
#include "services/i18n/I18nResourcesManager.h"

namespace {
const engine::TypeRegistration<I18nManager, BaseManager> kType{"I18nManager"};
}  // namespace

void I18nManager::Fields(engine::FieldVisitor& f) {
    BaseManager::Fields(f);
    f("i18NResourcesManager", i18NResourcesManager);
}

void I18nManager::Awake() {
    KVMANAGER->SetSlot(this);
    if (KVMANAGER->dataManager()->HasLanguage()) return;
    SetLanguage(LanguageCode(engine::Platform::systemLanguage()));
}

std::string_view I18nManager::LanguageCode(engine::SystemLanguage language) {
    using L = engine::SystemLanguage;
    switch (language) {
        case L::Spanish:
        case L::Basque:
        case L::Catalan: return "ES";
        case L::Russian:
        case L::Belarusian:
        case L::Ukrainian: return "RU";
        case L::Chinese:
        case L::ChineseSimplified:
        case L::ChineseTraditional: return "ZH";
        case L::Afrikaans: return "AF";
        case L::Arabic: return "AR";
        case L::Bulgarian: return "BG";
        case L::Czech: return "CS";
        case L::Danish: return "DA";
        case L::Dutch: return "NL";
        case L::Estonian: return "ET";
        case L::Faroese: return "FO";
        case L::Finnish: return "FI";
        case L::French: return "FR";
        case L::German: return "DE";
        case L::Greek: return "EL";
        case L::Hebrew: return "IW";
        case L::Hungarian: return "HU";
        case L::Icelandic: return "IS";
        case L::Indonesian: return "IN";
        case L::Italian: return "IT";
        case L::Japanese: return "JA";
        case L::Korean: return "KO";
        case L::Latvian: return "LV";
        case L::Lithuanian: return "LT";
        case L::Norwegian: return "NO";
        case L::Polish: return "PL";
        case L::Portuguese: return "PT";
        case L::Romanian: return "RO";
        case L::SerboCroatian: return "SH";
        case L::Slovak: return "SK";
        case L::Slovenian: return "SL";
        case L::Swedish: return "SV";
        case L::Thai: return "TH";
        case L::Turkish: return "TR";
        case L::Vietnamese: return "VI";
        case L::English:
        case L::Hindi:
        case L::Unknown: return "EN";
    }
    return "EN";
}

std::string I18nManager::GetString(const std::string& key, engine::GameObject* debugObject) const {
    // The saved code, not GetLanguage's fallback: a language without a table shows its keys.
    const std::string lang = KVMANAGER->dataManager()->GetLanguage();
    std::string text = i18NResourcesManager ? i18NResourcesManager->GetString(key, lang, debugObject) : key;
    return text.empty() ? key : text;
}

std::string I18nManager::GetLanguage() const {
    std::string lang = KVMANAGER->dataManager()->GetLanguage();
    if (i18NResourcesManager && i18NResourcesManager->GetStrings(lang)) return lang;
    return "EN";
}

void I18nManager::SetLanguage(std::string_view lang) {
    KVMANAGER->dataManager()->SetLanguage(lang);
    // A snapshot: a widget's update may destroy or register widgets.
    const std::vector<engine::Ref<I18nElement>> elements = _elements;
    for (const auto& element : elements)
        if (element) element->UpdateText();
    onChange.Invoke();
}

engine::Sprite* I18nManager::GetLangSprite(std::string_view lang) const {
    return i18NResourcesManager ? i18NResourcesManager->GetSprite(lang) : nullptr;
}

engine::Sprite* I18nManager::GetCurrentSprite() const {
    return GetLangSprite(GetLanguage());
}

void I18nManager::AddElement(I18nElement* element) {
    _elements.emplace_back(element);
}

void I18nManager::DelElement(I18nElement* element) {
    const auto it = std::find_if(_elements.begin(), _elements.end(),
                                 [element](const auto& e) { return e.get() == element; });
    if (it != _elements.end()) _elements.erase(it);
}
