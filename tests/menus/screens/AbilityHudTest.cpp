/*
 * Checks that the ability buttons of the game screen follow the abilities of the current
 * character. The fixture loads the game scene, spawns a character, enters Playing and waits for
 * the HUD to refresh before it takes its pointers. The tests then click a button or change the
 * character's weapon, holder or mount, run frames, and compare the overlays, icons and visibility
 * with the state of the AbilityHolder. Character, HUD and game state are shared through the
 * fixture, and a respawn changes which holder the buttons must serve.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/abilities/AbilityHolder.h"
#include "game/abilities/AnAbilitySO.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"
#include "game/maps/Map.h"
#include "game/mounts/Horse.h"
#include "game/player/Player.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponManager.h"
#include "menus/items/UIAbility.h"
#include "menus/screens/AbilityHud.h"
#include "menus/screens/MenuGame.h"
#include "support/GameSceneTest.h"

using namespace engine;

namespace {

// The shipped game scene, Playing with the selected character; the HUD has had its 0.2 s refresh.
class AbilityHudTest : public kvtest::GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        player = KVBehaviour::PLAYER.get();
        Spawn();
        player->character->speedBase = player->character->runSpeed = 0.0f;
        game->SetState(Game::States::Playing);
        Seconds(0.3f);
        hud = game->menuGame->abilityHud.get();
        ASSERT_TRUE(hud);
    }

    // The speeds belong to the character, so they are zeroed again after each spawn to keep it
    // standing in place. A holder fetched before this call must be fetched again afterwards,
    // because the buttons are bound to the new character's holder.
    Character* Spawn() {
        SpawnSelected();
        Frame();
        player->character->speedBase = player->character->runSpeed = 0.0f;
        return player->character.get();
    }
    UIAbility& primary() const { return *hud->bPrimaryAbility; }
    static bool Shown(const Ref<Image>& image) { return image->gameObject()->activeSelf(); }

    Player* player = nullptr;
    AbilityHud* hud = nullptr;
};

TEST_F(AbilityHudTest, OnlyTheOverlayOfTheCurrentPhaseShowsAtItsRemainingFraction) {
    AbilityHolder* holder = player->character->PrimaryAbility();
    ASSERT_EQ(primary().abilityHolder(), holder);
    ASSERT_EQ(holder->abilityState, AbilityHolder::AbilityState::Ready);
    EXPECT_FALSE(Shown(primary().iCooldown));
    EXPECT_FALSE(Shown(primary().iActive));
    EXPECT_TRUE(primary().bAbility->interactable);

    primary().bAbility->Click();
    Frame();
    const AnAbilitySO& ability = *holder->ability;
    // Which phase follows the click depends on the ability's data: one with no active time goes
    // straight to its cooldown. The test reads the phase and picks the overlay to match, so it
    // holds for either kind of ability.
    const bool active = holder->abilityState == AbilityHolder::AbilityState::Active;
    const Ref<Image>& shown = active ? primary().iActive : primary().iCooldown;
    const Ref<Image>& hidden = active ? primary().iCooldown : primary().iActive;
    ASSERT_NE(holder->abilityState, AbilityHolder::AbilityState::Ready);
    EXPECT_TRUE(Shown(shown));
    EXPECT_FALSE(Shown(hidden));
    // Both timers count down, so the fill is the time left over the full length: 4.9 s left of 5 s
    // gives 0.98. Just after the click it must still be above 0.9.
    const float expected = active ? holder->activeTimer / ability.activeTime
                                  : holder->cooldownTimer() / ability.cooldownTime;
    EXPECT_NEAR(shown->fillAmount(), expected, 1e-4f);
    EXPECT_GT(shown->fillAmount(), 0.9f);
    EXPECT_FALSE(primary().bAbility->interactable);

    // No frame runs between the two readings, so a difference could only come from the click
    // itself.
    const float before = holder->cooldownTimer();
    primary().bAbility->Click();  // not interactable: nothing happens
    EXPECT_FLOAT_EQ(holder->cooldownTimer(), before);
}

TEST_F(AbilityHudTest, TheHalfCooldownPerkStartsTheCooldownOverlayAtHalf) {
    player->hasHalfCd = true;
    AbilityHolder* holder = player->character->PrimaryAbility();
    // Without an active phase the cooldown begins by the next frame, and its overlay can be read
    // at its starting value.
    holder->ability->activeTime = 0.0f;  // straight into the cooldown
    primary().bAbility->Click();
    Frame();
    ASSERT_EQ(holder->abilityState, AbilityHolder::AbilityState::InCooldown);
    // The fill is measured against the ability's full cooldownTime, which the perk leaves as it
    // is, so a halved timer starts at 0.5 and not at 1. The tolerance leaves room for the time
    // that the frame has already taken off.
    EXPECT_NEAR(primary().iCooldown->fillAmount(), 0.5f, 0.02f);
}

TEST_F(AbilityHudTest, APhaseOfZeroLengthFillsZeroNotNaN) {
    AbilityHolder* holder = player->character->PrimaryAbility();
    // The one frame an ability without cooldown spends InCooldown, held still.
    holder->ability->cooldownTime = 0.0f;
    holder->abilityState = AbilityHolder::AbilityState::InCooldown;
    // A disabled holder does not update, so it stays in the phase set by hand while the HUD still
    // refreshes. The overlay then has a length of zero to divide by, and 0 / 0 in floating point
    // would be NaN.
    holder->SetEnabled(false);
    Frame();
    ASSERT_TRUE(primary().iCooldown->gameObject()->activeSelf());
    const float fill = primary().iCooldown->fillAmount();
    EXPECT_FALSE(std::isnan(fill));
    EXPECT_EQ(fill, 0.0f);
}

TEST_F(AbilityHudTest, AfterSeveralRespawnsAClickFiresTheLiveHolderOnce) {
    for (int i = 0; i < 3; ++i) Spawn();
    AbilityHolder* live = player->character->PrimaryAbility();
    int used = 0;
    // The counter listens to the live holder only. A button still tied to an earlier holder would
    // leave it at 0, and one bound twice to this holder could raise it above 1.
    live->onAbilityUsed.Add([&] { ++used; });
    EXPECT_EQ(primary().abilityHolder(), live);
    primary().bAbility->Click();
    EXPECT_EQ(used, 1);
}

TEST_F(AbilityHudTest, BindingTheSameHolderTwiceLeavesOneAction) {
    AbilityHolder* holder = player->character->PrimaryAbility();
    int used = 0;
    holder->onAbilityUsed.Add([&] { ++used; });
    // The set-up has already bound this holder, so these calls bind it a second and a third time.
    // Each binding has to replace the one before, or a single click would run several actions.
    hud->UpdateHUD();
    hud->UpdateHUD();
    primary().bAbility->Click();
    EXPECT_EQ(used, 1);
}

TEST_F(AbilityHudTest, TheWeaponButtonShowsOnlyWithAWeaponHolderAndCarriesTheWeaponIcon) {
    ASSERT_FALSE(player->character->WeaponAbility);
    EXPECT_FALSE(hud->bWeaponAbility->gameObject()->activeSelf());
    EXPECT_EQ(primary().iAbilityIcon->sprite.get(), player->character->PrimaryAbility()->ability->icon.get());

    player->EquipWeapon(WeaponName::Katana);
    Spawn();  // a spawn rebinds the buttons
    ASSERT_TRUE(player->character->WeaponAbility);
    UIAbility& weapon = *hud->bWeaponAbility;
    EXPECT_TRUE(weapon.gameObject()->activeSelf());
    EXPECT_EQ(weapon.abilityHolder(), player->character->WeaponAbility.get());
    // The weapon button takes its picture from the weapon's entry in the manager, while the
    // primary button above takes the icon of its ability.
    EXPECT_EQ(weapon.iAbilityIcon->sprite.get(), WeaponManager::Instance()->GetWeapon(WeaponName::Katana)->sprite.get());
}

// A horse hides the action buttons while it is ridden and shows them again when it is left or goes with
// its map; the weapon button comes back only to a character that holds a weapon.
TEST_F(AbilityHudTest, LeavingAHorseShowsTheWeaponButtonOnlyToACharacterWithAWeapon) {
    enum class End { Dismount, MapDestroyed };
    // The unarmed rounds come first because the loop has no step that takes the weapon away again.
    // Each value of armed is run with both endings, which makes four rounds on the same scene.
    for (const bool armed : {false, true}) {
        for (const End end : {End::Dismount, End::MapDestroyed}) {
            SCOPED_TRACE(::testing::Message()
                         << "armed " << armed << ", map destroyed " << (end == End::MapDestroyed));
            // Each round goes back to Home first, so the weapon is equipped and the character
            // spawned before play starts, whatever state the previous round ended in.
            game->SetState(Game::States::Home);
            Frame();
            if (armed) player->EquipWeapon(WeaponName::Katana);
            Spawn();
            game->SetState(Game::States::Playing);
            Seconds(0.3f);
            // These two checks fix the starting point: without them a button that was wrong before
            // the ride could be taken for an effect of the horse.
            ASSERT_EQ(player->character->WeaponAbility != nullptr, armed);
            GameObject* weaponButton = hud->bWeaponAbility->gameObject();
            ASSERT_EQ(weaponButton->activeSelf(), armed);

            // A horse placed on the standing character is mounted at the contact.
            GameObject* horse = Instantiate(Resources::Load<GameObject>("Mounts/Horse"),
                                            player->character->transform()->position(), glm::quat(1, 0, 0, 0),
                                            game->map->transform());
            ASSERT_TRUE(horse && horse->GetComponent<Horse>());
            // The mount follows from a physics contact, so it needs a few frames before the horse
            // button appears.
            Frames(3);
            ASSERT_TRUE(game->menuGame->bHorse->gameObject()->activeSelf());
            EXPECT_FALSE(weaponButton->activeSelf());
            EXPECT_FALSE(primary().gameObject()->activeSelf());
            // In the other ending the character is still mounted when the level is won, so the
            // buttons have to come back without a click on the horse button.
            if (end == End::Dismount) {
                game->menuGame->bHorse->Click();
                Frame();
                EXPECT_TRUE(primary().gameObject()->activeSelf());
                EXPECT_EQ(weaponButton->activeSelf(), armed);
            }
            // Win, then the next level from Home: the map and its horse are destroyed on the way.
            game->SetState(Game::States::Win);
            Frame();
            game->SetState(Game::States::Home);
            Frame();
            // The button is checked at Home and again after one frame of the next level, so a
            // restore that comes too late, or one that is undone when play starts, shows up in its
            // own message.
            EXPECT_EQ(weaponButton->activeSelf(), armed) << "at Home";
            game->SetState(Game::States::Playing);
            Frame();
            EXPECT_EQ(weaponButton->activeSelf(), armed) << "at the next level's first frame";
            EXPECT_TRUE(primary().gameObject()->activeSelf());
        }
    }
}

}  // namespace
