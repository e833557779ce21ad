#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/platform/Platform.h"
#include "services/BaseManager.h"

namespace engine {
class GameObject;
class Sprite;
}  // namespace engine
class I18nElement;
class I18nResourcesManager;

/// The language choice, the text lookup and the translated widgets kept up to date.
class I18nManager : public BaseManager {
public:
    engine::Ref<I18nResourcesManager> i18NResourcesManager;
    /// Fired after every language change.
    engine::Event<> onChange;

    int ExecutionOrder() const override { return -14; }
    void Fields(engine::FieldVisitor& f) override;
    void Awake() override;

    /// The text of `key` in the saved language (the key itself when it has none).
    std::string GetString(const std::string& key, engine::GameObject* debugObject = nullptr) const;
    /// The saved language when a table exists for it, else "EN".
    std::string GetLanguage() const;
    /// Saves `lang`, re-translates every registered widget, then fires `onChange`.
    void SetLanguage(std::string_view lang);
    engine::Sprite* GetLangSprite(std::string_view lang) const;
    engine::Sprite* GetCurrentSprite() const;

    void AddElement(I18nElement* element);
    void DelElement(I18nElement* element);

    /// The code a system language maps to; "EN" for every language without its own.
    static std::string_view LanguageCode(engine::SystemLanguage language);

private:
    std::vector<engine::Ref<I18nElement>> _elements;
};
