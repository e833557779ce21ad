#include "menus/screens/MenuWeapon.h"

#include "engine/core/TypeRegistry.h"
#include "game/flow/Game.h"
#include "menus/screens/MenuHome.h"

using namespace engine;

namespace {
const TypeRegistration<MenuWeapon, AMenu> kType{"MenuWeapon"};
}

void MenuWeapon::Init() {
    _isInit = true;
}

void MenuWeapon::Display() {
    AMenu::Display();
    Init();
}

void MenuWeapon::Hide() {
    AMenu::Hide();
    if (GAME && GAME->menuHome) GAME->menuHome->UpdateWeapon();
}
