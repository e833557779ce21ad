#pragma once

#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "menus/screens/AMenu.h"

namespace engine {
class Button;
class GameObject;
class Transform;
}  // namespace engine
class Achievement;
class UI_Weapon;

/// The weapons screen: one row per weapon challenge below it, made once. From a row the player claims a
/// complete challenge, equips a claimed weapon again or watches a rewarded advert for a point.
class MenuWeapon : public AMenu {
public:
    engine::Ref<engine::GameObject> _uiWeaponPrefab;
    engine::Ref<engine::Transform> _weaponContainer;
    engine::Ref<engine::Button> _closeButton;
    engine::Ref<engine::Button> _backButton;

    void Fields(engine::FieldVisitor& f) override;

    /// Finds the challenges below the screen (inactive ones too, in hierarchy order), initialises them
    /// and makes their rows. Runs once; later calls return at once.
    void Init();
    bool IsInit() const { return _isInit; }
    /// Shows the screen with every row refreshed.
    void Display() override;
    /// Hides the screen and refreshes the home screen's weapons button.
    void Hide() override;
    /// Refreshes every row, in order.
    void UpdateMenu();
    /// Challenges complete and not claimed (also those whose weapon is equipped already).
    int GetWeaponToUnlockCount() const;

    const std::vector<engine::Ref<Achievement>>& achievements() const { return _achievements; }
    const std::vector<engine::Ref<UI_Weapon>>& weapons() const { return _weapons; }

private:
    void BindClose(engine::Button* button, engine::ListenerToken& token);

    std::vector<engine::Ref<Achievement>> _achievements;
    std::vector<engine::Ref<UI_Weapon>> _weapons;
    bool _isInit = false;
    engine::ListenerToken _closeToken{};
    engine::ListenerToken _backToken{};
};
