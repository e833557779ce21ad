#pragma once

#include "engine/core/Object.h"
#include "menus/screens/AMenu.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

/// The win screen: the next button back to Home, and two alternative panels, the default content and the
/// next-character forecast (which hands over to the default when it has nothing to show).
class MenuWin : public AMenu {
public:
    engine::Ref<engine::Button> bNext;
    engine::Ref<engine::GameObject> defaultMenuWin;
    engine::Ref<engine::GameObject> menuPrevision;

    void Fields(engine::FieldVisitor& f) override;

    /// Shows the screen and resets the lose screen's count of losses.
    void Display() override;
    /// Hides the forecast panel and shows the default content.
    void ShowDefault();

protected:
    void Start() override;
};
