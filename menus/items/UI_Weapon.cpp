/*
 * Ties one challenge to one row. Init must come first, since it stores the challenge the other
 * methods dereference; it also connects the buttons and ends in UpdateWeapon. That method derives
 * the row's look from the challenge and the player's current weapon, so it can be called again at
 * any time after Init. Clicks change the challenge or the equipped weapon and then refresh the row
 * or the whole screen.
 */
#include "menus/items/UI_Weapon.h"

#include <string>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/flow/Game.h"
#include "game/player/Player.h"
#include "game/progress/Achievement.h"
#include "game/progress/AchievementWatchReward.h"
#include "game/weapons/WeaponManager.h"
#include "menus/screens/MenuHome.h"
#include "menus/screens/MenuWeapon.h"
#include "services/KVManager.h"
#include "services/ads/AdsManager.h"

using namespace engine;

namespace {
const TypeRegistration<UI_Weapon, KVBehaviour> kType{"UI_Weapon"};

void Show(const Component* component, bool shown) {
    if (component) component->gameObject()->SetActive(shown);
}
}  // namespace

void UI_Weapon::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("_iWeapon", _iWeapon);
    f("_tAchievement", _tAchievement);
    f("_tScore", _tScore);
    f("bGet", bGet);
    f("bEquip", bEquip);
    f("bReward", bReward);
    f("achievementContainer", achievementContainer);
    f("_defaultColor", _defaultColor);
    f("_selectColor", _selectColor);
}

void UI_Weapon::Init(Achievement* achievement) {
    _achievement = achievement;
    if (_tAchievement) _tAchievement->SetText(achievement->description);
    if (const Weapon* weapon = WeaponManager::Instance()->GetWeapon(achievement->weaponName)) {
        if (_iWeapon) _iWeapon->sprite = weapon->sprite;
    } else {
        // The row stays usable without a match; only its icon is left as it was.
        Log::Error("[UI_Weapon] No weapon {} in the weapon list for the challenge '{}'",
                   static_cast<int>(achievement->weaponName), achievement->key);
    }
    // Listeners are added, not replaced: a second Init would run each action twice per click.
    if (bGet) bGet->onClick.Add(this, [this] { Unlock(); });
    if (bEquip) bEquip->onClick.Add(this, [this] { Equip(); });
    // UpdateWeapon shows it again, and only for a watch-reward challenge.
    Show(bReward.get(), false);
    _iPanel = GetComponent<Image>();
    UpdateWeapon();
}

void UI_Weapon::UpdateWeapon() {
    Achievement& achievement = *_achievement;
    // Must precede the reads below, which would otherwise show the state of the last refresh.
    achievement.UpdateAchievement();
    const bool claimed = achievement.IsUnlock();
    const bool complete = achievement.IsComplete();
    // One of three views is chosen: progress while unfinished, get when complete but unclaimed,
    // equip once claimed. Claimed wins over complete.
    if (achievementContainer) achievementContainer->SetActive(!claimed && !complete);
    Show(bEquip.get(), claimed);
    Show(bGet.get(), complete && !claimed);
    if (_tScore)
        _tScore->SetText(std::to_string(achievement.Score()) + "/" + std::to_string(achievement.maxScore));
    if (dynamic_cast<AchievementWatchReward*>(&achievement)) UpdateRewardButton();

    const bool equipped = PLAYER->CurrentWeaponName == achievement.weaponName;
    // Comes after the choices above because it overrides them: the weapon in use offers neither
    // button.
    if (equipped) {
        Show(bEquip.get(), false);
        Show(bGet.get(), false);
    }
    if (_iPanel) _iPanel->color = equipped ? _selectColor : _defaultColor;
}

void UI_Weapon::UpdateRewardButton() {
    if (_achievement->IsUnlock() || _achievement->IsComplete()) {
        Show(bReward.get(), false);
    } else if (bReward) {
        Show(bReward.get(), true);
        // Each refresh comes through here, so without this the listeners would pile up and one
        // click would request several adverts.
        bReward->onClick.RemoveAll();
        bReward->onClick.Add(this, [this] { WatchReward(); });
    }
    // This row shows no description.
    Show(_tAchievement.get(), false);
}

void UI_Weapon::WatchReward() {
    // The result may arrive after the row is gone, so the callback holds a reference and tests it
    // instead of relying on `this`.
    KVMANAGER->adsManager()->ShowRewarded([self = Ref<UI_Weapon>(this)](bool rewarded) {
        if (!rewarded || !self || !self->_achievement) return;
        // The cast holds because UpdateWeapon reaches the code that attaches this action only for
        // an AchievementWatchReward.
        static_cast<AchievementWatchReward*>(self->_achievement.get())->AddPoint();
        self->UpdateWeapon();
    });
}

void UI_Weapon::Unlock() {
    _achievement->Unlock();
    Equip();
    // Equip refreshes through the weapons screen only if there is one; this call updates the row
    // in either case.
    UpdateWeapon();
}

void UI_Weapon::Equip() {
    _achievement->EquipReward();
    if (MenuWeapon* screen = WeaponScreen()) screen->UpdateMenu();
}

MenuWeapon* UI_Weapon::WeaponScreen() const {
    return GAME && GAME->menuHome ? GAME->menuHome->menuWeapon.get() : nullptr;
}
