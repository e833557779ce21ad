/*
 * Drives the home screen of the loaded game scene and checks both what it shows and what it saves:
 * the rating prompt, the play button, the advert-paid perk, the weapons summary and the rating
 * reward. The fixture keeps one pointer to that screen, and the tests send the game from Playing
 * back to Home to make the screen refresh. Adverts are scripted through the SDK's settings before
 * a button is pressed, and the clock is then advanced so that loading and playing can finish.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/sdk/AdMediation.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Sprite.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"
#include "game/player/Player.h"
#include "game/progress/DataManager.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponManager.h"
#include "menus/screens/MenuHome.h"
#include "menus/screens/MenuWeapon.h"
#include "services/rating/KVRatePopup.h"
#include "support/GameSceneTest.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

// The shipped game scene after the services start-up, at its first Home.
class MenuHomeTest : public kvtest::GameSceneTest {
protected:
    // The base set-up has to run first, because `game` comes from it. A fatal assertion here also
    // keeps the test body from running, so the tests use `home` without checking it.
    void SetUp() override {
        GameSceneTest::SetUp();
        home = game->menuHome.get();
        ASSERT_TRUE(home);
        ASSERT_EQ(game->state(), Game::States::Home);
    }
    /// Leaves Home and comes back, as a played level does.
    void ReenterHome() {
        // Passing through Playing makes the next line a real entry into Home, which is what
        // triggers the screen's refresh.
        game->SetState(Game::States::Playing);
        game->SetState(Game::States::Home);
        Frame();
    }
    // This can raise the level but not lower it: a target at or below the current level leaves it
    // alone. Going from 5 to 6 takes one NextLevel call.
    void SetLevel(int level) {
        while (KVBehaviour::DATAMANAGER->GetLevel() < level) KVBehaviour::DATAMANAGER->NextLevel();
    }
    /// A finger on the centre of the button, through the touch screen.
    void Tap(const Button* button) {
        // The touch lands on a screen position, not on the button object, so a hidden button gets
        // nothing from it. The frames that follow give the input time to be handled.
        Input::Touch().Tap(RectTransform::Of(button->gameObject())->GetWorldRect().center(), 1);
        Frames(3);
    }
    // Without `fill` there is no advert to play, and `reward` then makes no difference. With
    // `fill` but no `reward`, the advert plays and counts as closed early.
    void ScriptAdverts(bool fill, bool reward) {
        AdMediationSettings& ads = AdMediationSdk::Get().settings;
        ads.fill = fill;
        ads.rewardEarned = reward;
    }
    // Looks at the whole parent chain, so a prompt under a hidden screen counts as not shown.
    // `Shown` below reads just the object's own flag.
    bool PromptShown() const { return home->ratePopup->gameObject()->activeInHierarchy(); }
    template <class T>
    static bool Shown(const Ref<T>& c) {
        return c->gameObject()->activeSelf();
    }

    MenuHome* home = nullptr;
};

TEST_F(MenuHomeTest, TheRatingPromptIsAskedFromLevelSixOnAtEveryHome) {
    struct Case {
        int level;
        bool asked;
    };
    // The levels must rise from case to case, since SetLevel cannot go back down.
    for (const Case& c : {Case{5, false}, Case{6, true}, Case{7, true}}) {
        SCOPED_TRACE(c.level);
        SetLevel(c.level);
        ReenterHome();
        EXPECT_EQ(PromptShown(), c.asked);
        if (!c.asked) continue;
        home->ratePopup->gameObject()->SetActive(false);  // put off by the player
        ReenterHome();
        EXPECT_TRUE(PromptShown()) << "asked again on the next Home";
        // Hidden again so that the next case cannot pass on a prompt left over from this one.
        home->ratePopup->gameObject()->SetActive(false);
    }
}

TEST_F(MenuHomeTest, ATapOnPlayStartsTheLevelOnce) {
    // Sounds from the start-up are dropped, so the counts below cover the taps alone.
    AudioMixer::Recorder()->Clear();
    Tap(home->bPlay.get());
    EXPECT_EQ(game->state(), Game::States::Playing);
    EXPECT_FALSE(home->gameObject()->activeSelf()) << "hidden at once";
    EXPECT_EQ(kvtest::HubGameStarts(), 1);
    EXPECT_EQ(AudioMixer::Recorder()->CountPlayed("SelectOk"), 1);
    const float pitch = AudioMixer::Recorder()->played().back().pitch;
    // The pitch may differ from one play to the next, so the test bounds it at both ends instead
    // of expecting one value.
    EXPECT_GE(pitch, 0.8f);
    EXPECT_LE(pitch, 1.2f);

    Tap(home->bPlay.get());  // where the button was: the home screen is gone
    EXPECT_EQ(kvtest::HubGameStarts(), 1);
    EXPECT_EQ(AudioMixer::Recorder()->CountPlayed("SelectOk"), 1);
}

TEST_F(MenuHomeTest, ThePerkNeedsTheRewardAndStaysForTheRun) {
    struct Case {
        const char* name;
        bool fill, reward, granted;
    };
    // The granting case has to come last: it hides the button, and the assertion that the button
    // is shown would fail for a case after it.
    for (const Case& c : {Case{"no advert", false, false, false}, Case{"closed early", true, false, false},
                          Case{"watched", true, true, true}}) {
        SCOPED_TRACE(c.name);
        ScriptAdverts(c.fill, c.reward);
        Seconds(2.0f);  // the advert SDK starts and loads one
        ASSERT_TRUE(Shown(home->bHalfCd));
        home->bHalfCd->Click();
        // One second past the advert's length, so its outcome has been delivered before the
        // checks.
        Seconds(AdMediationSdk::Get().settings.adDuration + 1.0f);
        EXPECT_EQ(KVBehaviour::PLAYER->hasHalfCd, c.granted);
        EXPECT_EQ(Shown(home->bHalfCd), !c.granted);
    }
    // A level won, then Home again.
    game->SetState(Game::States::Playing);
    game->Win();
    game->SetState(Game::States::Home);
    Frame();
    EXPECT_TRUE(KVBehaviour::PLAYER->hasHalfCd);
    EXPECT_FALSE(Shown(home->bHalfCd));
}

TEST_F(MenuHomeTest, TheWeaponsButtonStaysHiddenAndItsSummaryFollowsTheEquippedWeapon) {
    EXPECT_FALSE(Shown(home->bWeapon)) << "hidden at the first frame";
    EXPECT_TRUE(home->menuWeapon->IsInit());
    EXPECT_FALSE(Shown(home->menuWeapon));

    // No weapon: the icon keeps its picture and colour; the count still shows.
    ASSERT_EQ(KVBehaviour::PLAYER->CurrentWeaponName, WeaponName::None);
    const Ref<Sprite> icon = home->iWeapon->sprite;
    const Color colour = home->iWeapon->color;
    // Emptied first, so that the "1" expected below must have been written by UpdateWeapon.
    home->tWeaponsToUnlock->SetText("");
    home->UpdateWeapon();
    EXPECT_TRUE(Shown(home->bWeapon));
    EXPECT_EQ(home->iWeapon->sprite.get(), icon.get());
    EXPECT_EQ(home->iWeapon->color, colour);
    // Every character is unlocked, so the shipped characters challenge is ready to claim from the start.
    ASSERT_EQ(home->menuWeapon->GetWeaponToUnlockCount(), 1);
    EXPECT_EQ(home->tWeaponsToUnlock->text, "1");
    EXPECT_TRUE(home->weaponNotif->activeSelf());

    // No frame passes between this assignment and the checks, so the new icon has to come from the
    // UpdateWeapon call.
    KVBehaviour::PLAYER->CurrentWeaponName = WeaponName::Shuriken;
    home->UpdateWeapon();
    const Weapon* shuriken = WeaponManager::Instance()->GetWeapon(WeaponName::Shuriken);
    ASSERT_TRUE(shuriken && shuriken->sprite);
    EXPECT_EQ(home->iWeapon->sprite.get(), shuriken->sprite.get());
    EXPECT_EQ(home->iWeapon->color, Color(1.0f, 1.0f, 1.0f, 1.0f));

    ReenterHome();
    EXPECT_FALSE(Shown(home->bWeapon)) << "every Home hides it again";
}

TEST_F(MenuHomeTest, TheWeaponsScreenOpensFromItsButtonAndClosesBackToHome) {
    Tap(home->bOpenWeapons.get());
    ASSERT_TRUE(Shown(home->menuWeapon));
    Tap(home->menuWeapon->_closeButton.get());
    EXPECT_FALSE(Shown(home->menuWeapon));
    EXPECT_TRUE(Shown(home->bWeapon)) << "its hiding refreshed the summary";
    EXPECT_EQ(game->state(), Game::States::Home);
}

TEST_F(MenuHomeTest, ASubmittedRatingRewardsTheSelectionAndADismissedOneDoesNot) {
    SetLevel(6);
    ReenterHome();
    ASSERT_TRUE(PromptShown());
    DataManager& data = *KVBehaviour::DATAMANAGER;
    const std::string nickname = KVBehaviour::PLAYER->character->nickname;
    // Both starting values differ from the rewarded result: a dismissal must leave 2 selected and
    // 0 unlocked, while a submission must turn them into 0 and MAX_SKIN_INDEX.
    data.SetNumCharacterSkinSelected(nickname, 2);
    PlayerPrefs::SetInt("NUMCHARACTERSKINUNLOCKEDNinja1", 0);

    home->ratePopup->onComplete.Invoke(false);
    EXPECT_EQ(data.GetNumCharacterSkinSelected(nickname), 2);
    EXPECT_EQ(data.GetNumCharacterSkinUnlocked("Ninja"), 0);

    home->ratePopup->onComplete.Invoke(true);
    EXPECT_EQ(data.GetNumCharacterSkinUnlocked("Ninja"), DataManager::MAX_SKIN_INDEX);
    EXPECT_EQ(data.GetNumCharacterSkinSelected(nickname), 0);
}

}  // namespace
