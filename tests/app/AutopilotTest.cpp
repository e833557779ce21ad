#include <gtest/gtest.h>

#include "app/Autopilot.h"
#include "engine/core/Time.h"
#include "game/abilities/AbilityHolder.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"
#include "game/player/Player.h"
#include "game/progress/Achievement.h"
#include "game/progress/AchievementWatchReward.h"
#include "game/progress/DataManager.h"
#include "menus/screens/MenuHome.h"
#include "menus/screens/MenuWeapon.h"
#include "services/rating/KVRatePopup.h"
#include "support/GameSceneTest.h"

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

// The first home screen: the weapons screen is opened, every complete challenge claimed (the characters
// challenge, complete from the start, and the rewarded-advert one) and the screen closed before play.
TEST_F(AutopilotTest, VisitsTheWeaponsScreenClaimsWhatIsCompleteAndPlays) {
    MenuWeapon* screen = game->menuHome->menuWeapon.get();
    ASSERT_TRUE(screen);
    // The rewarded-advert challenge made complete, as adverts watched from its row would.
    AchievementWatchReward* reward = nullptr;
    for (Achievement* a : screen->GetComponentsInChildren<Achievement>(true))
        if (!reward) reward = dynamic_cast<AchievementWatchReward*>(a);
    ASSERT_TRUE(reward);
    for (int i = 0; i < reward->maxScore; ++i) reward->AddPoint();
    Autopilot pilot(kFrame);
    for (int i = 0; i < 60 * 10 && game->state() == Game::States::Home; ++i) {
        Frame(kFrame);
        pilot.Update();
    }
    EXPECT_EQ(game->state(), Game::States::Playing);
    EXPECT_EQ(pilot.weaponClaims(), 2);
    EXPECT_EQ(screen->GetWeaponToUnlockCount(), 0);
    EXPECT_TRUE(reward->IsUnlock());
    EXPECT_EQ(KVBehaviour::PLAYER->CurrentWeaponName, reward->weaponName);
    EXPECT_FALSE(screen->gameObject()->activeSelf());
}

// From level 6 the rating prompt opens at every Home: put off the first time, five stars the next, then
// never again; every third Home the next character, the Home after that another colour.
TEST_F(AutopilotTest, AtHomeItAnswersThePromptAndBrowsesBeforeTappingPlay) {
    while (KVBehaviour::DATAMANAGER->GetLevel() < 6) KVBehaviour::DATAMANAGER->NextLevel();
    game->SetState(Game::States::Playing);
    Autopilot pilot(kFrame);
    struct Visit {
        bool prompt;
        int closed, answered, browsed, skins;
        const char* character;
    };
    const Visit visits[] = {{true, 1, 0, 0, 0, "Ninja"},
                            {true, 1, 1, 0, 0, "Ninja"},
                            {false, 1, 1, 1, 0, "Kunoichi"},
                            {false, 1, 1, 1, 1, "Kunoichi"}};
    for (const Visit& v : visits) {
        SCOPED_TRACE(v.character);
        game->SetState(Game::States::Home);
        EXPECT_EQ(game->menuHome->ratePopup->gameObject()->activeSelf(), v.prompt);
        for (int i = 0; i < 60 * 10 && game->state() == Game::States::Home; ++i) {
            Frame(kFrame);
            pilot.Update();
        }
        ASSERT_EQ(game->state(), Game::States::Playing) << "it tapped play";
        EXPECT_EQ(pilot.ratePromptsClosed(), v.closed);
        EXPECT_EQ(pilot.ratePromptsAnswered(), v.answered);
        EXPECT_EQ(pilot.charactersBrowsed(), v.browsed);
        EXPECT_EQ(pilot.skinsPicked(), v.skins);
        EXPECT_EQ(KVBehaviour::PLAYER->character->nickname, v.character);
    }
    EXPECT_TRUE(KVRatePopup::GetRatePopupDone());
    EXPECT_EQ(KVBehaviour::DATAMANAGER->GetNumCharacterSkinSelected("Kunoichi"), 1);
}

}  // namespace
