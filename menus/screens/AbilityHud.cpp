/*
 * Connects the HUD's three buttons to the ability holders of the player's current character.
 * Enabling schedules UpdateHUD, which is public so that it can also be called directly, and the
 * weapon button is toggled according to LiveWeaponHolder.
 */
#include "menus/screens/AbilityHud.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "game/abilities/AbilityHolder.h"
#include "game/character/Character.h"
#include "game/player/Player.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponManager.h"
#include "menus/items/UIAbility.h"

using namespace engine;

namespace {
const TypeRegistration<AbilityHud, KVBehaviour> kType{"AbilityHud"};
}

void AbilityHud::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("bPrimaryAbility", bPrimaryAbility);
    f("bSecondaryAbility", bSecondaryAbility);
    f("bWeaponAbility", bWeaponAbility);
}

void AbilityHud::OnEnable() {
    InvokeCallback(REFRESH_DELAY, [this] { UpdateHUD(); });
}

void AbilityHud::UpdateHUD() {
    Character* character = PLAYER ? PLAYER->character.get() : nullptr;
    // Without a character the buttons keep their previous bindings and visibility.
    if (!character) return;
    if (bPrimaryAbility) bPrimaryAbility->DisplayAbilityHolder(character->PrimaryAbility());
    if (bSecondaryAbility) bSecondaryAbility->DisplayAbilityHolder(character->SecondaryAbility());
    if (!bWeaponAbility) return;
    AbilityHolder* weaponHolder = LiveWeaponHolder();
    bWeaponAbility->gameObject()->SetActive(weaponHolder != nullptr);
    if (!weaponHolder) return;
    bWeaponAbility->DisplayAbilityHolder(weaponHolder);
    const WeaponManager* weapons = WeaponManager::Instance();
    // PLAYER needs no test here: a non-null weapon holder can only come from a live player.
    const Weapon* weapon = weapons ? weapons->GetWeapon(PLAYER->CurrentWeaponName) : nullptr;
    // Must follow DisplayAbilityHolder, which puts the holder's own icon on the button; a weapon
    // missing from the registry leaves that icon.
    if (weapon) bWeaponAbility->SetCustomSprite(weapon->sprite.get());
}

AbilityHolder* AbilityHud::LiveWeaponHolder() {
    Character* character = PLAYER ? PLAYER->character.get() : nullptr;
    return character ? character->WeaponAbility.get() : nullptr;
}
