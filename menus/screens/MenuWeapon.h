#pragma once

#include "engine/core/Object.h"
#include "menus/screens/AMenu.h"

namespace engine {
class Button;
}

/// The weapons screen. For now a shell without challenges: it shows, closes with its two buttons and
/// tells the home screen when it hides.
class MenuWeapon : public AMenu {
public:
    engine::Ref<engine::Button> _closeButton;
    engine::Ref<engine::Button> _backButton;

    void Fields(engine::FieldVisitor& f) override;

    /// Runs once; later calls return at once.
    void Init();
    bool IsInit() const { return _isInit; }
    void Display() override;
    /// Hides the screen and refreshes the home screen's weapons button.
    void Hide() override;
    /// Challenges complete and not claimed.
    int GetWeaponToUnlockCount() const { return 0; }

private:
    bool _isInit = false;
};
