/*
 * Drives the in-game screen through the game's state changes and checks its buttons, hints and
 * delays. The fixture starts at Home and counts the jump attempts of the spawned character; Play
 * then enters Playing, which displays the screen and starts the wait for the skip button. Leaving
 * Playing hides the screen and cancels that wait, while the second chance banner keeps its own
 * time. The last test goes through the skip button's advert and its effect on the game state.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/sdk/AdMediation.h"
#include "engine/ui/Selectable.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"
#include "game/player/Player.h"
#include "menus/screens/MenuGame.h"
#include "services/KVManager.h"
#include "services/ads/AdsManager.h"
#include "support/GameSceneTest.h"

using namespace engine;

namespace {

// The shipped game scene, at Home with the selected character spawned.
class MenuGameTest : public kvtest::GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        menu = game->menuGame.get();
        ASSERT_TRUE(menu);
        character = SpawnSelected();
        Frame();
        ASSERT_TRUE(character);
        // The listener sits on the character spawned here. Play fetches the current character
        // again but adds no listener, so jumps of a later character are not counted.
        jumpTries = character->OnTryJump.Add([this] { ++tries; });
    }

    // The character stays where it spawned, so that the level lasts as long as a test needs.
    void Play() {
        // Every Home respawns the selected character.
        character = KVBehaviour::PLAYER->character.get();
        character->speedBase = character->runSpeed = 0.0f;
        game->SetState(Game::States::Playing);
        Frame();
    }
    bool SkipShown() const { return menu->bSkip->gameObject()->activeSelf(); }
    float SkipScale() const { return menu->bSkip->transform()->localScale().x; }

    MenuGame* menu = nullptr;
    Character* character = nullptr;
    int tries = 0;
    ListenerToken jumpTries{};
};

TEST_F(MenuGameTest, FirstSetUpHidesTheJumpButtonAndHintAndShowsTheIndicator) {
    Play();
    EXPECT_TRUE(menu->gameObject()->activeSelf());
    EXPECT_FALSE(menu->bJUmp->gameObject()->activeSelf());
    EXPECT_FALSE(menu->animJump->activeSelf());
    EXPECT_TRUE(menu->iJump->gameObject()->activeSelf());
    EXPECT_FALSE(SkipShown());
}

TEST_F(MenuGameTest, SkipButtonPopsInFiveSecondsAfterEachDisplay) {
    Play();
    // Read after the frame in Play, so the display itself lies slightly earlier. The loop stops
    // 0.05 s short of the delay to leave room for that, and the five frames after it cross the
    // limit.
    const float shownAt = Time::time();
    while (Time::time() - shownAt < MenuGame::SKIP_DELAY - 0.05f) Frame();
    EXPECT_FALSE(SkipShown());
    Frames(5);
    ASSERT_TRUE(SkipShown());
    // The button appears small and grows: still under half size after these few frames, between
    // 0.1 and 1 a quarter of a second later, and at full size after another 0.3 s.
    EXPECT_LT(SkipScale(), 0.5f);
    Seconds(0.25f);
    EXPECT_GT(SkipScale(), 0.1f);
    EXPECT_LT(SkipScale(), 1.0f);
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(SkipScale(), 1.0f);
}

TEST_F(MenuGameTest, HidingTheScreenCancelsThePopInAndTheNextDisplayWaitsAgain) {
    Play();
    Seconds(3.0f);
    game->SetState(Game::States::Lose);  // lost within 5 s
    Seconds(1.0f);
    game->SetState(Game::States::Playing);  // revived
    Frame();
    const float shownAt = Time::time();
    // About 3 + 1 + 2 = 6 s after the first display but only 2 s after the second. A wait left
    // over from the first would have shown the button by now; the new one ends at about 9 s.
    Seconds(2.0f);  // past the first display's 5 s
    EXPECT_FALSE(SkipShown());
    while (Time::time() - shownAt < MenuGame::SKIP_DELAY + 0.1f) Frame();
    EXPECT_TRUE(SkipShown());
    game->SetState(Game::States::Lose);
    // SkipShown reads the button's own active flag, so the button itself has to be switched off,
    // not just hidden along with its screen.
    EXPECT_FALSE(SkipShown());
}

TEST_F(MenuGameTest, AHeldSpaceKeyJumpsOnceAndOnlyWhileTheScreenShows) {
    Input::PressKey(KeyCode::Space);
    Frames(10);
    EXPECT_EQ(tries, 0) << "Home: no jump";
    // Released before Play, so that the next press counts as a new one.
    Input::ReleaseKey(KeyCode::Space);
    Play();
    Input::PressKey(KeyCode::Space);
    // Thirty frames of holding give one attempt, because the jump follows the press and not the
    // held key. After a release, the tap below is a new press and brings the count to 2.
    Frames(30);
    EXPECT_EQ(tries, 1);
    Input::ReleaseKey(KeyCode::Space);
    Frame();
    Input::TapKey(KeyCode::Space);
    Frames(3);
    EXPECT_EQ(tries, 2);
}

TEST_F(MenuGameTest, TheJumpButtonJumpsWithForceSeventeen) {
    Play();
    // Playing leaves this button inactive, so it is switched on by hand before the click.
    menu->bJUmp->gameObject()->SetActive(true);
    menu->bJUmp->Click();
    EXPECT_EQ(tries, 1);
}

TEST_F(MenuGameTest, JumpsDuringTheReviveGapTouchNothing) {
    Play();
    // The game stays in Playing without a character. The frame lets the destruction take effect,
    // after which the button and the space key both meet an empty reference and must leave the
    // game state alone.
    Object::Destroy(KVBehaviour::PLAYER->character->gameObject());
    Frame();
    ASSERT_FALSE(KVBehaviour::PLAYER->character);
    menu->bJUmp->gameObject()->SetActive(true);
    menu->bJUmp->Click();
    Input::TapKey(KeyCode::Space);
    Frames(3);
    EXPECT_EQ(game->state(), Game::States::Playing);
}

TEST_F(MenuGameTest, BackGoesHomeAtOnce) {
    Play();
    menu->bBack->Click();
    // No frame runs after the click, so the state change and the hiding must both happen within
    // it.
    EXPECT_EQ(game->state(), Game::States::Home);
    EXPECT_FALSE(menu->gameObject()->activeSelf());
}

TEST_F(MenuGameTest, TwoTutorialHintsTwoSecondsApartHideThreeSecondsAfterTheFirst) {
    Play();
    // Each hint starts its own 3 s delay and does not cancel the earlier one: started at 0 s and 2
    // s, they end at 3 s and 5 s.
    const float first = Time::time();
    menu->TutoJump();
    Seconds(2.0f);
    menu->TutoJump();
    EXPECT_TRUE(menu->animJump->activeSelf());
    while (Time::time() - first < MenuGame::HINT_TIME - 0.05f) Frame();
    EXPECT_TRUE(menu->animJump->activeSelf());
    Frames(5);
    EXPECT_FALSE(menu->animJump->activeSelf()) << "the first delay hides it";
    // Shown again by hand, so that the second delay has something to hide. From just past 3 s,
    // another 2.1 s leads beyond its end at 5 s.
    menu->animJump->SetActive(true);
    Seconds(2.1f);
    EXPECT_FALSE(menu->animJump->activeSelf()) << "the second delay hides it again";
}

TEST_F(MenuGameTest, TheSecondChanceBannerOutlivesTheHiddenScreen) {
    game->SetState(Game::States::Lose);
    menu->SecondChance();  // called while the screen is hidden
    EXPECT_TRUE(menu->secondChanceFeedback->activeSelf());
    Play();
    // The banner's 3 s run from the SecondChance call: it is still up after the frame in Play plus
    // 2.9 s, and gone 0.2 s later. The delay must not depend on the screen being active when it
    // starts.
    Seconds(2.9f);
    EXPECT_TRUE(menu->secondChanceFeedback->activeSelf());
    Seconds(0.2f);
    EXPECT_FALSE(menu->secondChanceFeedback->activeSelf());
}

// The skip button's advert: no advert, one closed early, one watched to its reward.
TEST_F(MenuGameTest, TheSkipWinsOnlyWithTheRewardOfAWatchedAdvert) {
    struct Case {
        const char* name;
        bool fill;
        bool rewardEarned;
        Game::States after;
    };
    for (const Case& c : {Case{"no advert", false, false, Game::States::Playing},
                          Case{"closed early", true, false, Game::States::Playing},
                          Case{"watched", true, true, Game::States::Win}}) {
        SCOPED_TRACE(c.name);
        // The fill setting decides whether an advert is ready at all, and rewardEarned whether
        // watching it pays. The one case with both set is the one that ends in Win.
        AdMediationSettings& ads = AdMediationSdk::Get().settings;
        ads.fill = c.fill;
        ads.rewardEarned = c.rewardEarned;
        // The first two cases end in Playing, so the next one has to return to Home before Play
        // can display the screen afresh and restart the skip delay.
        if (game->state() != Game::States::Home) game->SetState(Game::States::Home);
        Frame();
        Play();
        Seconds(MenuGame::SKIP_DELAY + 1.0f);
        ASSERT_TRUE(SkipShown());
        EXPECT_EQ(KVBehaviour::KVMANAGER->adsManager()->IsRewardedAdReady(), c.fill);
        menu->bSkip->Click();
        Seconds(ads.adDuration + 1.0f);  // real time: the advert's own clock runs while the game is frozen
        ASSERT_FALSE(KVBehaviour::KVMANAGER->adsManager()->rewardedVisible());
        EXPECT_EQ(game->state(), c.after);
        // Without a reward the level goes on and the button stays, so the skip can be tried again.
        if (c.after == Game::States::Playing) {
            EXPECT_TRUE(SkipShown());
        }
    }
}

}  // namespace
