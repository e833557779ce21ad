/*
 * Binds a flag and a button to one language code: Init sets the sprite and the click action, which
 * switches language through the i18n manager.
 */
#include "services/i18n/LangSelector.h"

#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "services/KVManager.h"
#include "services/i18n/I18nManager.h"

namespace {
const engine::TypeRegistration<LangSelector, engine::Behaviour> kType{"LangSelector"};
}  // namespace

void LangSelector::Fields(engine::FieldVisitor& f) {
    engine::Behaviour::Fields(f);
    f("bLang", bLang);
    f("icon", icon);
}

void LangSelector::Init(std::string_view lang, std::function<void()> onChoose) {
    _lang = std::string(lang);
    if (icon) icon->sprite = KVManager::instance->i18nManager()->GetLangSprite(_lang);
    if (!bLang) return;
    // Earlier listeners are cleared first, so a second Init replaces the click action instead of
    // adding another.
    bLang->onClick.RemoveAll();
    bLang->onClick.Add(this, [this, onChoose = std::move(onChoose)] {
        KVManager::instance->i18nManager()->SetLanguage(_lang);
        // Runs after the language is saved, so the callback can already read the new flag.
        if (onChoose) onChoose();
    });
}
