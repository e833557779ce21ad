#pragma once

#include "menus/screens/AMenu.h"

/// The next-character forecast panel of the win screen. Each time it is enabled it looks for a
/// character still locked, first among those unlocked by a level at or above the saved one, then at any
/// level; every character is unlocked, so it hands the win screen over to its default content.
class MenuPrevision : public AMenu {
protected:
    void OnEnable() override;
};
