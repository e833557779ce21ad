#include <gtest/gtest.h>

#include "app/Autopilot.h"
#include "engine/core/Time.h"
#include "engine/ui/Selectable.h"
#include "game/abilities/AbilityHolder.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"
#include "game/player/Player.h"
#include "game/progress/Achievement.h"
#include "game/progress/AchievementWatchReward.h"
#include "menus/screens/MenuWeapon.h"
#include "support/GameSceneTest.h"
#include "support/InteractionHelpers.h"

using namespace engine;

namespace {

class AutopilotTest : public kvtest::GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        SpawnSelected();
    }

    static constexpr float kFrame = 1.0f / 60.0f;
};

TEST_F(AutopilotTest, PlaysALevelFiringAbilitiesThroughTheButtons) {
    Autopilot pilot(kFrame);
    int used = 0;
    for (int i = 0; i < 60 * 60 && game->state() != Game::States::Win && game->state() != Game::States::Lose;
         ++i) {
        Frame(kFrame);
        pilot.Update();
        Character* character = KVBehaviour::PLAYER->character.get();
        if (used == 0 && character &&
            character->PrimaryAbility()->abilityState != AbilityHolder::AbilityState::Ready)
            used = 1;
    }
    EXPECT_EQ(game->state(), Game::States::Win);
    EXPECT_GT(pilot.jumpTaps(), 0);
    EXPECT_GT(pilot.abilityTaps(), 0);
    EXPECT_EQ(used, 1) << "a tap on the primary ability's button used it";
}

// The first home screen: the weapons screen is opened, a complete challenge claimed and the screen closed
// before play.
TEST_F(AutopilotTest, VisitsTheWeaponsScreenClaimsWhatIsCompleteAndPlays) {
    MenuWeapon* screen = game->menuHome->GetComponentInChildren<MenuWeapon>(true);
    ASSERT_TRUE(screen);
    // The rewarded-advert challenge made complete, as adverts watched from its row would.
    AchievementWatchReward* reward = nullptr;
    for (Achievement* a : screen->GetComponentsInChildren<Achievement>(true))
        if (!reward) reward = dynamic_cast<AchievementWatchReward*>(a);
    ASSERT_TRUE(reward);
    for (int i = 0; i < reward->maxScore; ++i) reward->AddPoint();
    if (!game->menuHome->transform()->Find("BOpenWeapons")) {
        Button* open =
            kvtest::MakeButton(game->menuHome->gameObject(), "BOpenWeapons", {900, 500}, {300, 200});
        open->onClick.Add([screen] { screen->Display(); });
    }
    Autopilot pilot(kFrame);
    for (int i = 0; i < 60 * 10 && game->state() == Game::States::Home; ++i) {
        Frame(kFrame);
        pilot.Update();
    }
    EXPECT_EQ(game->state(), Game::States::Playing);
    EXPECT_GE(pilot.weaponClaims(), 1);
    EXPECT_EQ(screen->GetWeaponToUnlockCount(), 0);
    EXPECT_TRUE(reward->IsUnlock());
    EXPECT_EQ(KVBehaviour::PLAYER->CurrentWeaponName, reward->weaponName);
    EXPECT_FALSE(screen->gameObject()->activeSelf());
}

}  // namespace
