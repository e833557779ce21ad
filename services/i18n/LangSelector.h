#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class Image;
}  // namespace engine

/// One flag button of the settings screen's language list.
class LangSelector : public engine::Behaviour {
public:
    engine::Ref<engine::Button> bLang;
    engine::Ref<engine::Image> icon;

    void Fields(engine::FieldVisitor& f) override;

    /// Shows the flag of `lang`; a click switches to it, then runs `onChoose` when given.
    void Init(std::string_view lang, std::function<void()> onChoose);

    const std::string& lang() const { return _lang; }

private:
    std::string _lang;
};
