/*
 * Builds and refreshes the list of weapon challenges. Init collects the challenges and makes a row
 * for each, Display refreshes the rows and binds the two closing buttons, and Hide tells the home
 * screen to redraw its weapons button. _achievements and _weapons run in parallel: row i shows
 * challenge i. Init may be reached from the home screen's Start, from UpdateWeapon or from
 * Display, whichever comes first.
 */
#include "menus/screens/MenuWeapon.h"

#include "engine/assets/Instantiate.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Selectable.h"
#include "game/flow/Game.h"
#include "game/progress/Achievement.h"
#include "menus/items/UI_Weapon.h"
#include "menus/screens/MenuHome.h"

using namespace engine;

namespace {
const TypeRegistration<MenuWeapon, AMenu> kType{"MenuWeapon"};
}  // namespace

void MenuWeapon::Fields(FieldVisitor& f) {
    AMenu::Fields(f);
    f("_uiWeaponPrefab", _uiWeaponPrefab);
    f("_weaponContainer", _weaponContainer);
    f("_closeButton", _closeButton);
    f("_backButton", _backButton);
}

void MenuWeapon::Init() {
    if (_isInit) return;
    // Set before the work, so a nested call to Init returns at once instead of making the rows
    // twice.
    _isInit = true;

    _achievements.clear();
    for (Achievement* achievement : GetComponentsInChildren<Achievement>(true)) {
        _achievements.emplace_back(achievement);
    }
    // Every challenge is initialised before the first row receives one.
    for (const Ref<Achievement>& achievement : _achievements) achievement->Init();

    _weapons.assign(_achievements.size(), Ref<UI_Weapon>());
    for (size_t i = 0; i < _achievements.size(); ++i) {
        GameObject* row = Instantiate(_uiWeaponPrefab.get(), _weaponContainer.get());
        // The row prefab must carry a UI_Weapon, as the result is used directly.
        UI_Weapon* uiWeapon = row->GetComponent<UI_Weapon>();
        uiWeapon->Init(_achievements[i].get());
        _weapons[i] = uiWeapon;
    }
}

void MenuWeapon::Display() {
    AMenu::Display();
    Init();
    UpdateMenu();
    BindClose(_closeButton.get(), _closeToken);
    BindClose(_backButton.get(), _backToken);
}

// The token goes both ways: it names the binding to drop and receives the new one, so each button
// needs its own.
void MenuWeapon::BindClose(Button* button, ListenerToken& token) {
    if (!button) return;
    // Every Display binds again: the previous binding goes, so one click hides the screen once.
    button->onClick.Remove(token);
    token = button->onClick.Add(this, [this] { Hide(); });
}

void MenuWeapon::Hide() {
    AMenu::Hide();
    if (GAME && GAME->menuHome) GAME->menuHome->UpdateWeapon();
}

void MenuWeapon::UpdateMenu() {
    for (const Ref<UI_Weapon>& weapon : _weapons) {
        if (weapon) weapon->UpdateWeapon();
    }
}

// With five challenges, three complete and one of those claimed, the result is 2. Before Init it
// is 0.
int MenuWeapon::GetWeaponToUnlockCount() const {
    int count = 0;
    for (const Ref<Achievement>& achievement : _achievements) {
        if (achievement && achievement->IsComplete() && !achievement->IsUnlock()) ++count;
    }
    return count;
}
