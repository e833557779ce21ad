/*
 * Links the saved language code, the text tables and the translated widgets. The code lives in the
 * data manager and is read back on each lookup, so no copy is kept here. Awake needs the data
 * manager in place and picks a code from the system language when none is saved. SetLanguage saves
 * first, then refreshes the widgets, whose UpdateText comes back through GetString for the new
 * text.
 */
#include "services/i18n/I18nManager.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"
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
    // The code is saved without checking that a table exists for it. On a Ukrainian device with no
    // "RU" table, "RU" is saved, GetString shows the keys and GetLanguage answers "EN".
    SetLanguage(LanguageCode(engine::Platform::systemLanguage()));
}

std::string_view I18nManager::LanguageCode(engine::SystemLanguage language) {
    using L = engine::SystemLanguage;
    struct Mapping {
        L language;
        std::string_view code;
    };
    // Every language not listed here (English and Hindi among them) reads as English.
    static constexpr Mapping kCodes[] = {
        {L::Spanish, "ES"},
        {L::Basque, "ES"},
        {L::Catalan, "ES"},
        {L::Russian, "RU"},
        {L::Belarusian, "RU"},
        {L::Ukrainian, "RU"},
        {L::Chinese, "ZH"},
        {L::ChineseSimplified, "ZH"},
        {L::ChineseTraditional, "ZH"},
        {L::Afrikaans, "AF"},
        {L::Arabic, "AR"},
        {L::Bulgarian, "BG"},
        {L::Czech, "CS"},
        {L::Danish, "DA"},
        {L::Dutch, "NL"},
        {L::Estonian, "ET"},
        {L::Faroese, "FO"},
        {L::Finnish, "FI"},
        {L::French, "FR"},
        {L::German, "DE"},
        {L::Greek, "EL"},
        {L::Hebrew, "IW"},
        {L::Hungarian, "HU"},
        {L::Icelandic, "IS"},
        {L::Indonesian, "IN"},
        {L::Italian, "IT"},
        {L::Japanese, "JA"},
        {L::Korean, "KO"},
        {L::Latvian, "LV"},
        {L::Lithuanian, "LT"},
        {L::Norwegian, "NO"},
        {L::Polish, "PL"},
        {L::Portuguese, "PT"},
        {L::Romanian, "RO"},
        {L::SerboCroatian, "SH"},
        {L::Slovak, "SK"},
        {L::Slovenian, "SL"},
        {L::Swedish, "SV"},
        {L::Thai, "TH"},
        {L::Turkish, "TR"},
        {L::Vietnamese, "VI"},
    };
    // The result views a string literal, so it outlives the call. Its spelling must match the
    // codes of the tables, since GetStrings looks up the exact text.
    for (const Mapping& m : kCodes)
        if (m.language == language) return m.code;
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
    // A table that exists but is empty still counts, as only a null pointer leads to the fallback.
    if (i18NResourcesManager && i18NResourcesManager->GetStrings(lang)) return lang;
    return "EN";
}

void I18nManager::SetLanguage(std::string_view lang) {
    KVMANAGER->dataManager()->SetLanguage(lang);
    // A snapshot: a widget's update may destroy or register widgets.
    const std::vector<engine::Ref<I18nElement>> elements = _elements;
    // The check skips references left empty by widgets destroyed since the snapshot was taken.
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

// Does nothing for an element that was never added, such as one whose Awake found no text
// component.
void I18nManager::DelElement(I18nElement* element) {
    const auto it = std::find_if(_elements.begin(), _elements.end(),
                                 [element](const auto& e) { return e.get() == element; });
    if (it != _elements.end()) _elements.erase(it);
}
