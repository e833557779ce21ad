/*
 * Loses and wins levels in the game scene and checks which choices the player gets and where each
 * one leads. The lose screen counts losses, and that count decides what its main button offers: a
 * revive at first, then a skip paid by an advert, then a free skip. PlayAndDie has to start from
 * Home, so the tests leave each result screen through retry, next or a skip before they play
 * again. The button timing is checked on the game's own scaled clock.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/sdk/AdMediation.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"
#include "game/maps/Map.h"
#include "game/maps/ResourcesManager.h"
#include "game/player/Player.h"
#include "game/progress/CharacterDatas.h"
#include "game/progress/DataManager.h"
#include "menus/screens/MenuGame.h"
#include "menus/screens/MenuLose.h"
#include "menus/screens/MenuWin.h"
#include "services/KVManager.h"
#include "services/ads/AdsManager.h"
#include "support/GameSceneTest.h"

using namespace engine;

namespace {

// The shipped game scene; each level is lost by a kill on the spot.
class MenuLoseTest : public kvtest::GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        FindScreens();
    }
    // The two pointers belong to the scene that is loaded now, so they have to be fetched again
    // after each boot.
    void FindScreens() {
        lose = game->menuLose.get();
        win = game->menuWin.get();
        ASSERT_TRUE(lose && win);
    }
    /// A restart of the application.
    void Restart() {
        // Boot must come before FindScreens, which reads both screens through `game`.
        RestartEngine();
        Boot();
        FindScreens();
    }

    /// From Home: spawns the selected character, plays, and kills it at `z` along the course.
    void PlayAndDie(float z = 30.0f) {
        // A failed assertion in a helper ends the helper and not the calling test, so the later
        // checks of that test would still run.
        ASSERT_EQ(game->state(), Game::States::Home);
        Character* c = SpawnSelected();
        Frame();
        Play();
        // The place is set just before the kill because a revive picks its checkpoint from where
        // the character died.
        c->transform()->SetPosition(glm::vec3(0.0f, 0.5f, z));
        c->Kill();
        Frame();
        ASSERT_EQ(game->state(), Game::States::Lose);
    }
    // Both speeds are set to zero so that the character does not run off before it is placed and
    // killed. The player's character must already be spawned, as it is used here without a check.
    void Play() {
        Character* c = KVBehaviour::PLAYER->character.get();
        c->speedBase = c->runSpeed = 0.0f;
        game->SetState(Game::States::Playing);
        Frame();
    }
    void ScriptAdverts(bool fill, bool reward = true) {
        AdMediationSettings& ads = AdMediationSdk::Get().settings;
        ads.fill = fill;
        ads.rewardEarned = reward;
    }
    // The extra second leaves room for the advert to close and report its result.
    void WaitForAdvert() { Seconds(AdMediationSdk::Get().settings.adDuration + 1.0f); }
    bool Shown(const Ref<GameObject>& go) const { return go->activeSelf(); }
    template <class T>
    bool Shown(const Ref<T>& c) const {
        return c->gameObject()->activeSelf();
    }
    int Level() const { return KVBehaviour::DATAMANAGER->GetLevel(); }

    MenuLose* lose = nullptr;
    MenuWin* win = nullptr;
};

TEST_F(MenuLoseTest, TheMainButtonFollowsTheLossesSinceTheLastWinOrSkip) {
    ScriptAdverts(false);
    struct Step {
        int count;
        bool revive, skip, freeSkip;
    };
    // The steps build on each other, as every pass adds one loss. Count 1 offers the revive, 2 the
    // paid skip and 3 the free skip; count 4 shows that the free skip stays from then on.
    for (const Step& s : {Step{1, true, false, false}, Step{2, false, true, false}, Step{3, false, false, true},
                          Step{4, false, false, true}}) {
        SCOPED_TRACE(s.count);
        PlayAndDie();
        EXPECT_EQ(lose->ReplayCount(), s.count);
        EXPECT_EQ(Shown(lose->reviveContainer), s.revive);
        EXPECT_EQ(Shown(lose->skipContainer), s.skip);
        EXPECT_EQ(Shown(lose->freeSkipContainer), s.freeSkip);
        // The retry button appears after RETRY_DELAY, so the click waits slightly longer than
        // that.
        Seconds(MenuLose::RETRY_DELAY + 0.1f);
        lose->bRetry->Click();  // a retry keeps the count
        ASSERT_EQ(game->state(), Game::States::Home);
        Frame();
    }
}

TEST_F(MenuLoseTest, TheCountResetsAtASkipAWinAnInGameSkipAndARestart) {
    ScriptAdverts(false);
    // Ends at Home with two more losses on the count, which is the state PlayAndDie needs to start
    // again.
    auto loseTwice = [&] {
        for (int i = 0; i < 2; ++i) {
            PlayAndDie();
            Seconds(MenuLose::RETRY_DELAY + 0.1f);
            lose->bRetry->Click();
            Frame();
        }
    };
    // The free skip of the third loss.
    loseTwice();
    PlayAndDie();
    const int level = Level();
    // The same button serves the revive and both skips. At the third loss the skip is free, so the
    // level rises and Home comes back with no advert to wait for, even though none is available.
    lose->bRevive->Click();
    EXPECT_EQ(lose->ReplayCount(), 0);
    EXPECT_EQ(Level(), level + 1);
    EXPECT_EQ(game->state(), Game::States::Home);
    Frame();

    // A win, and the in-game skip that ends in one.
    loseTwice();
    SpawnSelected();
    Frame();
    Play();
    game->Win();
    EXPECT_EQ(lose->ReplayCount(), 0);
    Frame();
    // Leaving the win screen brings the game back to Home, where the next losses have to start.
    win->bNext->Click();
    Frame();

    // A restart of the application.
    loseTwice();
    // Checked before the restart, so that the zero afterwards shows a reset and not a count that
    // had never risen.
    EXPECT_EQ(lose->ReplayCount(), 2);
    Restart();
    EXPECT_EQ(game->menuLose->ReplayCount(), 0);
}

TEST_F(MenuLoseTest, ASkipPaidByAnAdvertNeedsTheReward) {
    ScriptAdverts(false);
    PlayAndDie();
    Seconds(MenuLose::RETRY_DELAY + 0.1f);
    lose->bRetry->Click();
    Frame();
    // Switched on after the first loss, so that an advert is ready for the second one, where the
    // skip has to be paid for.
    ScriptAdverts(true, false);
    Seconds(2.0f);  // an advert loads
    PlayAndDie();
    ASSERT_EQ(lose->ReplayCount(), 2);
    const int level = Level();
    lose->bRevive->Click();
    WaitForAdvert();
    EXPECT_EQ(game->state(), Game::States::Lose) << "closed early: nothing";
    EXPECT_EQ(Level(), level);
    // Once more at the second loss, with the reward earned this time.
    AdMediationSdk::Get().settings.rewardEarned = true;
    Seconds(2.0f);
    // Entering Lose adds one to the count, so setting 1 gives 2 again. Without this line the count
    // would reach 3, the button would offer the free skip and the reward would go untested.
    lose->SetReplayCount(1);
    // Lose is already the current state, so the game has to leave it before it can be entered and
    // counted anew.
    game->SetState(Game::States::Playing);
    game->SetState(Game::States::Lose);
    ASSERT_EQ(lose->ReplayCount(), 2);
    lose->bRevive->Click();
    WaitForAdvert();
    EXPECT_EQ(Level(), level + 1);
    EXPECT_EQ(game->state(), Game::States::Home);
    EXPECT_EQ(lose->ReplayCount(), 0);
}

TEST_F(MenuLoseTest, ARevivePlaysOnFromTheCheckpointNearestTheDeath) {
    ScriptAdverts(true);
    Seconds(2.0f);
    PlayAndDie(70.0f);
    Map* map = game->map.get();
    // Asked with the same position that PlayAndDie(70) gives the character, so the test compares
    // against the map's own choice of checkpoint.
    const Transform* expected = map->GetCheckpoint(glm::vec3(0.0f, 0.5f, 70.0f));
    ASSERT_TRUE(expected);
    // The reference turns false once its character is destroyed, which is how the wait below
    // notices that the old one has gone.
    const Ref<Character> dead = KVBehaviour::PLAYER->character;
    lose->bRevive->Click();
    WaitForAdvert();
    EXPECT_EQ(game->state(), Game::States::Playing);
    EXPECT_TRUE(Shown(game->menuGame->secondChanceFeedback));
    EXPECT_EQ(lose->ReplayCount(), 1) << "a revive keeps the count";
    // The camera travels to the checkpoint and the new character comes in there.
    EXPECT_TRUE(FramesUntil([&] { return !dead && KVBehaviour::PLAYER->character; }, 300));
    const glm::vec3 at = KVBehaviour::PLAYER->character->transform()->position();
    EXPECT_NEAR(at.z, expected->position().z, 1.0f);
    EXPECT_NEAR(at.x, expected->position().x, 1.0f);
}

TEST_F(MenuLoseTest, ARetryReplaysTheSameMapInItsEasyFormAtTheSameLevel) {
    ScriptAdverts(false);
    PlayAndDie();
    // Held as a reference and not a raw pointer, so it can be tested after the map is destroyed.
    const Ref<Map> lost = game->map;
    const Ref<Map> remembered = KVBehaviour::RESOURCESMANAGER->mapLast;
    ASSERT_TRUE(remembered);
    const int level = Level();
    Seconds(MenuLose::RETRY_DELAY + 0.1f);
    lose->bRetry->Click();
    EXPECT_EQ(game->state(), Game::States::Home);
    Frame();
    EXPECT_FALSE(lost) << "the lost map is destroyed";
    Map* replayed = game->map.get();
    ASSERT_TRUE(replayed);
    EXPECT_EQ(KVBehaviour::RESOURCESMANAGER->mapLast.get(), remembered.get());
    // Searching backwards from position 0 finds a match at 0 or nowhere, so this asks whether the
    // replayed map's name starts with the remembered one's. Text added after it is accepted.
    EXPECT_EQ(replayed->gameObject()->name().rfind(remembered->gameObject()->name(), 0), 0u);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(replayed->_objectsToHide.empty());
    for (const auto& hidden : replayed->_objectsToHide) {
        ASSERT_TRUE(hidden);
        EXPECT_FALSE(hidden->activeSelf()) << hidden->name();
    }
    for (const auto& shown : replayed->_objectsToShow) {
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->activeSelf()) << shown->name();
    }
    EXPECT_EQ(Level(), level);
}

TEST_F(MenuLoseTest, TheButtonsComeAndGoOnScaledTimeAndADisplayRestartsTheCountdown) {
    ScriptAdverts(false);
    PlayAndDie();
    // Taken from the scaled clock, the same one the countdown follows, so time spent frozen below
    // does not count as elapsed.
    const float shownAt = Time::time();
    EXPECT_TRUE(Shown(lose->bRevive));
    EXPECT_FALSE(Shown(lose->bRetry));
    EXPECT_NEAR(lose->iReviveFill->fillAmount(), 1.0f, 0.01f);

    Time::SetTimeScale(0.0f);
    Seconds(10.0f);
    EXPECT_FALSE(Shown(lose->bRetry)) << "frozen";
    EXPECT_TRUE(Shown(lose->bRevive));
    Time::SetTimeScale(1.0f);

    while (Time::time() - shownAt < MenuLose::RETRY_DELAY + 0.05f) Frame();
    EXPECT_TRUE(Shown(lose->bRetry));
    // The fill drops evenly from 1 to 0 over REVIVE_TIME, so a quarter of that time leaves 0.75.
    // The tolerance covers the frame or so between the display and the reading of the clock.
    EXPECT_NEAR(lose->iReviveFill->fillAmount(), 1.0f - (Time::time() - shownAt) / MenuLose::REVIVE_TIME, 0.02f);

    game->SetState(Game::States::Playing);  // a revive and a second death mid-countdown
    game->SetState(Game::States::Lose);
    // No frame has passed since the display, so the fill must be full here, where the first check
    // had to allow for one frame.
    EXPECT_FLOAT_EQ(lose->iReviveFill->fillAmount(), 1.0f);
    EXPECT_FALSE(Shown(lose->bRetry));
    const float again = Time::time();
    while (Time::time() - again < MenuLose::REVIVE_TIME + 0.05f) Frame();
    EXPECT_FALSE(Shown(lose->bRevive));
    EXPECT_TRUE(Shown(lose->bRetry));
}

// ---- The win screen ---------------------------------------------------------------------------------

TEST_F(MenuLoseTest, TheFirstWinHandsOverToTheDefaultPanelAndLaterWinsKeepIt) {
    // Each catalogue gets two wins in a row, so both the first win after a start and a later one
    // are covered.
    for (bool emptyCatalogue : {false, true}) {
        SCOPED_TRACE(emptyCatalogue ? "empty catalogue" : "sample catalogue");
        if (emptyCatalogue) {
            Restart();
            // Emptied after the restart, so that the newly booted game is the one that wins
            // without any entries.
            CharacterDatas::Instance()->_characterStats.clear();
        }
        for (int i = 0; i < 2; ++i) {
            SpawnSelected();
            Frame();
            Play();
            game->Win();
            EXPECT_TRUE(Shown(game->menuWin->defaultMenuWin));
            EXPECT_FALSE(Shown(game->menuWin->menuPrevision));
            Frame();
            game->menuWin->bNext->Click();
            EXPECT_EQ(game->state(), Game::States::Home);
            Frame();
        }
    }
}

}  // namespace
