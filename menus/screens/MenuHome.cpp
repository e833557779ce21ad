/*
 * Wires the home screen's buttons to the game state, the adverts, the settings and the weapons
 * screen. Start adds the listeners, while Display resets what is visible at each showing. Play and
 * HalfCd hand callbacks to the ads manager, so their effects come when it runs them, not at the
 * click. UpdateWeapon serves callers outside this class and reads menuWeapon, which must be
 * initialised before its count means anything. The answer to the rating prompt travels through
 * OnRateComplete to the skin panel.
 */
#include "menus/screens/MenuHome.h"

#include <string>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/flow/Game.h"
#include "game/foundation/SetActive.h"
#include "game/player/Player.h"
#include "game/progress/DataManager.h"
#include "game/sound/Sounds.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponManager.h"
#include "menus/screens/MenuWeapon.h"
#include "menus/selection/MenuCharacterSelection.h"
#include "services/KVManager.h"
#include "services/ads/AdsManager.h"
#include "services/rating/KVRatePopup.h"
#include "services/settings/SettingManager.h"

using namespace engine;

namespace {
const TypeRegistration<MenuHome, AMenu> kType{"MenuHome"};
}  // namespace

void MenuHome::Fields(FieldVisitor& f) {
    AMenu::Fields(f);
    f("bPlay", bPlay);
    f("bSetting", bSetting);
    f("bWeapon", bWeapon);
    f("bHalfCd", bHalfCd);
    f("iWeapon", iWeapon);
    f("tWeaponsToUnlock", tWeaponsToUnlock);
    f("weaponNotif", weaponNotif);
    f("menuCharacterSelection", menuCharacterSelection);
    f("menuWeapon", menuWeapon);
    f("ratePopup", ratePopup);
    f("bOpenWeapons", bOpenWeapons);
}

void MenuHome::Display() {
    AMenu::Display();
    SetActive(bWeapon, false);
    // The perk is held by the player object, so the offer disappears at each showing once it is
    // owned.
    if (PLAYER) SetActive(bHalfCd, !PLAYER->hasHalfCd);
    if (ratePopup && DATAMANAGER && DATAMANAGER->GetLevel() >= RATE_FROM_LEVEL) ratePopup->Show(-1);
}

void MenuHome::Start() {
    if (bPlay) bPlay->onClick.Add(this, [this] { Play(); });
    if (bSetting) bSetting->onClick.Add(this, [this] { OpenSettings(); });
    if (bWeapon) bWeapon->onClick.Add(this, [this] { OpenWeapons(); });
    if (bOpenWeapons) bOpenWeapons->onClick.Add(this, [this] { OpenWeapons(); });
    if (menuWeapon) {
        menuWeapon->Init();
        menuWeapon->Hide();
    }
    // Must follow the Hide above: hiding the weapons screen refreshes this screen's weapons
    // button, and UpdateWeapon turns it on.
    SetActive(bWeapon, false);
    if (bHalfCd) bHalfCd->onClick.Add(this, [this] { HalfCd(); });
    if (ratePopup) ratePopup->onComplete.Add(this, [this](bool rated) { OnRateComplete(rated); });
}

void MenuHome::UpdateWeapon() {
    if (!menuWeapon) return;
    // The count below comes from the challenges that Init collects, and a caller may get here
    // before Start has run it.
    if (!menuWeapon->IsInit()) menuWeapon->Init();
    SetActive(bWeapon, true);
    const WeaponManager* weapons = WeaponManager::Instance();
    const Weapon* weapon = weapons ? weapons->GetWeapon(PLAYER->CurrentWeaponName) : nullptr;
    if (weapon && iWeapon) {
        iWeapon->sprite = weapon->sprite;
        iWeapon->color = Color{1.0f, 1.0f, 1.0f, 1.0f};
    }
    const int toUnlock = menuWeapon->GetWeaponToUnlockCount();
    if (tWeaponsToUnlock) tWeaponsToUnlock->SetText(std::to_string(toUnlock));
    // With 0 challenges ready the text reads "0" and the badge is hidden; with 2 it reads "2" and
    // the badge shows.
    if (weaponNotif) weaponNotif->SetActive(toUnlock > 0);
}

void MenuHome::Play() {
    KVMANAGER->adsManager()->ShowInterstitial(
        [] {
            GAME->SetState(Game::States::Playing);
            if (SoundManager* sounds = Sounds())
                sounds->PlayEffect("SelectOk", 1.0f, Random::Range(0.8f, 1.2f));
        },
        -1.0f, false);
}

void MenuHome::OpenSettings() {
    KVMANAGER->settingManager()->Show();
}

void MenuHome::OpenWeapons() {
    if (menuWeapon) menuWeapon->Display();
}

void MenuHome::HalfCd() {
    // The callback carries its own Ref, so it can check that the menu still exists before touching
    // its button. An advert left before the reward changes nothing.
    KVMANAGER->adsManager()->ShowRewarded([self = Ref<MenuHome>(this)](bool rewarded) {
        if (!rewarded || !self) return;
        PLAYER->hasHalfCd = true;
        SetActive(self->bHalfCd, false);
    });
}

void MenuHome::OnRateComplete(bool rated) {
    if (rated && menuCharacterSelection) menuCharacterSelection->UncockCharacterSkins();
}
