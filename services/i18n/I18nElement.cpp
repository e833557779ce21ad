/*
 * Keeps one text widget translated: Awake takes the widget's initial text as the key, shows its
 * translation and registers with the i18n manager, which calls UpdateText again on each language
 * change until destruction removes the element.
 */
#include "services/i18n/I18nElement.h"

#include "engine/core/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"
#include "services/KVManager.h"
#include "services/i18n/I18nManager.h"

namespace {
const engine::TypeRegistration<I18nElement, BaseManager> kType{"I18nElement"};
}  // namespace

void I18nElement::Awake() {
    if (auto* text = GetComponent<engine::Text>()) {
        _text = text;
        _key = text->text;
    } else if (auto* meshText = GetComponent<engine::MeshText>()) {
        _meshText = meshText;
        _key = meshText->text;
        usingMeshText = true;
    } else {
        engine::Log::Error("Text component not found for translation");
        return;
    }
    // Without the services hub (a screen tried on its own) the widget keeps its key.
    if (!KVMANAGER || !KVMANAGER->i18nManager()) return;
    // Translated before being registered: an element that wakes while SetLanguage is running is
    // missing from its snapshot, yet already shows the new language, which was saved first.
    UpdateText();
    KVMANAGER->i18nManager()->AddElement(this);
}

void I18nElement::OnDestroyNotQuitting() {
    if (KVMANAGER && KVMANAGER->i18nManager()) KVMANAGER->i18nManager()->DelElement(this);
}

void I18nElement::UpdateText() {
    if (!KVMANAGER || !KVMANAGER->i18nManager()) return;
    std::string text = KVMANAGER->i18nManager()->GetString(_key, gameObject());
    if (usingMeshText) {
        if (_meshText) _meshText->SetText(std::move(text));
    } else if (_text) {
        _text->SetText(std::move(text));
    }
}
