#pragma once

#include "menus/screens/AMenu.h"

/// The weapons screen. For now a shell: it shows and hides, and has no challenge ready to claim.
class MenuWeapon : public AMenu {
public:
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
