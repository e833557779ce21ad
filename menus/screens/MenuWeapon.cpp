#include "menus/screens/MenuWeapon.h"

#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Selectable.h"
#include "game/flow/Game.h"
#include "menus/screens/MenuHome.h"

using namespace engine;

namespace {
const TypeRegistration<MenuWeapon, AMenu> kType{"MenuWeapon"};
}

void MenuWeapon::Fields(FieldVisitor& f) {
    AMenu::Fields(f);
    f("_closeButton", _closeButton);
    f("_backButton", _backButton);
}

void MenuWeapon::Init() {
    if (_isInit) return;
    _isInit = true;
}

void MenuWeapon::Display() {
    AMenu::Display();
    Init();
    // Each display binds again, so one click must not hide the screen twice.
    for (const Ref<Button>& button : {_closeButton, _backButton}) {
        if (!button) continue;
        button->onClick.RemoveAll();
        button->onClick.Add(this, [this] { Hide(); });
    }
}

void MenuWeapon::Hide() {
    AMenu::Hide();
    if (GAME && GAME->menuHome) GAME->menuHome->UpdateWeapon();
}
