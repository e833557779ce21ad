#pragma once

#include "engine/core/Object.h"
#include "menus/screens/AMenu.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine
class KVRatePopup;
class MenuCharacterSelection;
class MenuWeapon;

/// The home screen, shown at every Home: play, the settings button, the half-cooldown perk paid for
/// with a rewarded advert, the rating prompt from level 6 on, the character and skin selection panel
/// (a child, enabled with the screen) and the weapons button, which stays hidden.
class MenuHome : public AMenu {
public:
    /// From this saved level on, every Home asks the rating prompt to show.
    static constexpr int RATE_FROM_LEVEL = 6;

    engine::Ref<engine::Button> bPlay;
    engine::Ref<engine::Button> bSetting;
    engine::Ref<engine::Button> bWeapon;
    engine::Ref<engine::Button> bHalfCd;
    engine::Ref<engine::Image> iWeapon;
    engine::Ref<engine::Text> tWeaponsToUnlock;
    engine::Ref<engine::GameObject> weaponNotif;
    engine::Ref<MenuCharacterSelection> menuCharacterSelection;
    engine::Ref<MenuWeapon> menuWeapon;
    engine::Ref<KVRatePopup> ratePopup;
    /// Opens the weapons screen while `bWeapon` stays hidden.
    engine::Ref<engine::Button> bOpenWeapons;

    void Fields(engine::FieldVisitor& f) override;

    void Display() override;
    /// Refreshes the weapons button: the equipped weapon's icon and the challenges ready to claim.
    void UpdateWeapon();

protected:
    void Start() override;

private:
    void Play();
    void OpenSettings();
    void OpenWeapons();
    void HalfCd();
    void OnRateComplete(bool rated);
};
