/*
 * Builds a weapons screen by hand and checks how its rows mirror the challenges placed under it. A
 * challenge is stored as a score and a claimed flag; together with the weapon the player holds,
 * these decide which buttons and which tint its row shows. Clicks on a row claim, equip or start
 * an advert, and the tests then read the row, the player and the stored record to see that all
 * three agree. Challenges and their records are added before the first Init or Display, which is
 * when the rows are made.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/sdk/AdMediation.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/flow/Game.h"
#include "game/foundation/ADataManager.h"
#include "game/player/Player.h"
#include "game/progress/AchievementPlayLevel.h"
#include "game/progress/AchievementWatchReward.h"
#include "menus/items/UI_Weapon.h"
#include "menus/screens/MenuHome.h"
#include "menus/screens/MenuWeapon.h"
#include "services/KVManager.h"
#include "services/ads/AdsManager.h"
#include "support/GameSceneTest.h"
#include "support/InteractionHelpers.h"

using namespace engine;

namespace {

// A weapons screen on the shipped canvas with the shipped row template and the test's own challenges
// (their records stored beforehand), made the one the home screen opens.
class MenuWeaponTest : public kvtest::GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        GameObject* canvas = game->menuHome->transform()->parent()->gameObject();
        GameObject* root = kvtest::MakeRect(canvas, "TestMenuWeapon", {0, 0}, {1248, 2688});
        // The root is switched off before the screen is added, so the screen stays hidden while
        // its fields are filled in. Display later turns it on.
        root->SetActive(false);
        screen = root->AddComponent<MenuWeapon>();
        screen->_uiWeaponPrefab = Resources::Load<GameObject>("UI/WeaponRow");
        screen->_weaponContainer = kvtest::MakeRect(root, "Rows", {0, 0}, {1248, 2000})->transform();
        screen->_closeButton = kvtest::MakeButton(root, "BClose", {1000, 2400}, {180, 180});
        screen->_backButton = kvtest::MakeButton(root, "BBack", {60, 2400}, {180, 180});
        challenges = GameObject::Create("TestChallenges");
        // The challenges hang under the screen's own root, and their order there becomes the order
        // of the rows.
        challenges->transform()->SetParent(root->transform(), false);
        game->menuHome->menuWeapon = screen;
    }

    template <class T = AchievementPlayLevel>
    T* Add(const std::string& key, WeaponName weapon, int maxScore, const char* record = nullptr) {
        // The fields are filled in before DataKey() is asked where the record belongs. With no
        // `record` nothing is stored, and the challenge starts from its defaults.
        GameObject* go = GameObject::Create(key);
        go->transform()->SetParent(challenges->transform(), false);
        T* a = go->AddComponent<T>();
        a->key = key;
        a->weaponName = weapon;
        a->maxScore = maxScore;
        a->description = "Do it " + key;
        if (record) ADataManager::SetString(a->DataKey(), record);
        return a;
    }
    // Valid after Init or Display has made the rows; an index past the last one throws instead of
    // reading beyond the list.
    UI_Weapon* Row(int i) const { return screen->weapons().at(i).get(); }
    static bool Shown(const Component* c) { return c->gameObject()->activeSelf(); }
    // The tint sits on the Image of the row object itself, so the row template must carry one
    // there.
    static Color Tint(const UI_Weapon* row) { return row->GetComponent<Image>()->color; }
    int RowsUnderContainer() const { return screen->_weaponContainer->childCount(); }
    void ScriptAdverts(bool fill, bool reward) {
        AdMediationSettings& ads = AdMediationSdk::Get().settings;
        ads.fill = fill;
        ads.rewardEarned = reward;
    }
    static bool AdsReady() { return KVBehaviour::KVMANAGER->adsManager()->IsRewardedAdReady(); }
    void WaitForAdvert() { Seconds(AdMediationSdk::Get().settings.adDuration + 1.0f); }

    MenuWeapon* screen = nullptr;
    GameObject* challenges = nullptr;
};

TEST_F(MenuWeaponTest, RowsFollowTheHierarchyAndShowTheFourStates) {
    // Equipped before the rows are shown, so that the last challenge is both claimed and in use.
    KVBehaviour::PLAYER->EquipWeapon(WeaponName::Sword);
    Add("Counting", WeaponName::Axe, 10, R"({"score":3,"isUnlock":false})");
    Add("Complete", WeaponName::Fan, 10, R"({"score":12,"isUnlock":false})");
    Add("Claimed", WeaponName::Katana, 10, R"({"score":10,"isUnlock":true})");
    Add("Equipped", WeaponName::Sword, 10, R"({"score":10,"isUnlock":true})");
    screen->Display();

    struct Case {
        const char* name;
        const char* score;
        bool progress, get, equip, selected;
    };
    // A score of 3 out of 10 shows progress. A score of 12 offers the claim, and its text reads
    // "12/10" because it is not capped at the target. A claimed weapon offers to be equipped,
    // unless it already is: then no button is left and the tint marks it.
    const Case cases[] = {
        {"counting", "3/10", true, false, false, false},
        {"complete", "12/10", false, true, false, false},
        {"claimed", "10/10", false, false, true, false},
        {"claimed and equipped", "10/10", false, false, false, true},
    };
    // Fatal, because the loop below indexes the rows and the challenges by the same number.
    ASSERT_EQ(screen->weapons().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const UI_Weapon* row = Row(i);
        EXPECT_EQ(row->achievement(), screen->achievements()[i].get());
        EXPECT_EQ(row->_tScore->text, c.score);
        EXPECT_EQ(row->_tAchievement->text, row->achievement()->description);
        EXPECT_TRUE(Shown(row->_tAchievement.get()));
        EXPECT_EQ(row->achievementContainer->activeSelf(), c.progress);
        EXPECT_EQ(Shown(row->bGet.get()), c.get);
        EXPECT_EQ(Shown(row->bEquip.get()), c.equip);
        EXPECT_FALSE(Shown(row->bReward.get()));
        EXPECT_EQ(Tint(row), c.selected ? row->_selectColor : row->_defaultColor);
    }
    // With two equal colours the tint checks above would prove nothing.
    EXPECT_NE(Row(0)->_selectColor, Row(0)->_defaultColor);
    // One challenge counts: the first is at 3 of 10, and the last two are claimed already.
    EXPECT_EQ(screen->GetWeaponToUnlockCount(), 1);
}

TEST_F(MenuWeaponTest, ClaimingSavesEquipsAndTintsTheRow) {
    // The score just equals the target of 2, which is enough to claim.
    auto* complete = Add("Complete", WeaponName::Fan, 2, R"({"score":2,"isUnlock":false})");
    screen->Display();
    UI_Weapon* row = Row(0);
    ASSERT_TRUE(Shown(row->bGet.get()));
    row->bGet->Click();
    EXPECT_TRUE(complete->IsUnlock());
    // Compared as text, so the order of the fields and the lack of spaces matter too. The claim
    // changes the flag and leaves the score as it was.
    EXPECT_EQ(ADataManager::GetString(complete->DataKey(), ""), R"({"score":2,"isUnlock":true})");
    EXPECT_EQ(KVBehaviour::PLAYER->CurrentWeaponName, WeaponName::Fan);
    // The equipped weapon is saved as a number and not as a name, so changing the value of Fan
    // would change what existing saves mean.
    EXPECT_EQ(ADataManager::GetString("PLAYERWEAPON", ""), R"({"weaponName":3})");
    EXPECT_FALSE(Shown(row->bGet.get()));
    EXPECT_FALSE(Shown(row->bEquip.get()));
    EXPECT_EQ(Tint(row), row->_selectColor);
    EXPECT_EQ(screen->GetWeaponToUnlockCount(), 0);
}

TEST_F(MenuWeaponTest, EquippingAnotherClaimedWeaponMovesTheTint) {
    KVBehaviour::PLAYER->EquipWeapon(WeaponName::Axe);
    Add("Axe", WeaponName::Axe, 1, R"({"score":1,"isUnlock":true})");
    Add("Katana", WeaponName::Katana, 1, R"({"score":1,"isUnlock":true})");
    screen->Display();
    UI_Weapon* before = Row(0);
    UI_Weapon* after = Row(1);
    ASSERT_EQ(Tint(before), before->_selectColor);
    ASSERT_TRUE(Shown(after->bEquip.get()));

    // One click has to refresh two rows, the one gaining the weapon and the one losing it. The
    // screen is not displayed again in between, so a row that missed the change would show here.
    after->bEquip->Click();
    EXPECT_EQ(KVBehaviour::PLAYER->CurrentWeaponName, WeaponName::Katana);
    EXPECT_EQ(Tint(after), after->_selectColor);
    EXPECT_FALSE(Shown(after->bEquip.get()));
    EXPECT_EQ(Tint(before), before->_defaultColor);
    EXPECT_TRUE(Shown(before->bEquip.get()));
}

// Its row hides the get button, yet the home screen's count still offers it.
TEST_F(MenuWeaponTest, ACompleteChallengeWhoseWeaponIsEquippedShowsNoGetButButCounts) {
    KVBehaviour::PLAYER->EquipWeapon(WeaponName::Fan);
    Add("Complete", WeaponName::Fan, 3, R"({"score":5,"isUnlock":false})");
    // Init is enough to make the rows and set their buttons; the screen does not have to be
    // displayed.
    screen->Init();
    EXPECT_FALSE(Shown(Row(0)->bGet.get()));
    EXPECT_FALSE(Row(0)->achievementContainer->activeSelf());
    EXPECT_EQ(screen->GetWeaponToUnlockCount(), 1);
}

TEST_F(MenuWeaponTest, TheRewardRowKeepsOneListenerAndEarnsAPointPerRewardedAdvert) {
    auto* reward = Add<AchievementWatchReward>("Reward", WeaponName::Shuriken, 2);
    screen->Display();
    UI_Weapon* row = Row(0);
    // A refresh or a reopening that subscribed again without removing the earlier listener would
    // push the count above one, and a single click would then be handled more than once.
    for (int i = 0; i < 3; ++i) screen->UpdateMenu();
    screen->Hide();
    screen->Display();
    ASSERT_TRUE(Shown(row->bReward.get()));
    EXPECT_EQ(row->bReward->onClick.listenerCount(), 1u);
    // On this row the advert button is shown and the description is not, while the progress stays
    // visible.
    EXPECT_FALSE(Shown(row->_tAchievement.get()));
    EXPECT_TRUE(row->achievementContainer->activeSelf());

    struct Step {
        const char* name;
        bool fill, earned;
        int score;
        bool rewardShown, getShown;
    };
    // The steps share one challenge, so their order matters: the score goes 0, 0, 1, 2. At 2 of 2
    // the advert button gives way to the claim button.
    const Step steps[] = {
        {"no advert", false, false, 0, true, false},
        {"closed early", true, false, 0, true, false},
        {"earned", true, true, 1, true, false},
        {"earned at the target", true, true, 2, false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        ScriptAdverts(s.fill, s.earned);
        // The wait is skipped when no advert can be filled, since it would run out of frames and
        // fail.
        if (s.fill) {
            ASSERT_TRUE(FramesUntil([] { return AdsReady(); }, 1000));
        }
        row->bReward->Click();
        WaitForAdvert();
        EXPECT_EQ(reward->Score(), s.score);
        EXPECT_EQ(row->_tScore->text, std::to_string(s.score) + "/2");
        EXPECT_EQ(Shown(row->bReward.get()), s.rewardShown);
        EXPECT_EQ(Shown(row->bGet.get()), s.getShown);
        EXPECT_EQ(row->bReward->onClick.listenerCount(), 1u);
    }
    // Reaching the target saves the score but does not claim the weapon, which still takes a click
    // on the get button.
    EXPECT_EQ(ADataManager::GetString(reward->DataKey(), ""), R"({"score":2,"isUnlock":false})");
}

TEST_F(MenuWeaponTest, ReopeningMakesNoNewRowsAndEitherButtonCloses) {
    Add("One", WeaponName::Axe, 1);
    Add("Two", WeaponName::Fan, 1);
    screen->Init();
    screen->Init();
    // The passes alternate the buttons: close, back, then close again. Each pass also proves that
    // the screen can be opened after the other button closed it.
    for (int i = 0; i < 3; ++i) {
        screen->Display();
        EXPECT_TRUE(screen->gameObject()->activeSelf());
        (i % 2 ? screen->_backButton : screen->_closeButton)->Click();
        EXPECT_FALSE(screen->gameObject()->activeSelf());
    }
    EXPECT_EQ(screen->weapons().size(), 2u);
    // Counted in the container as well as in the list, because leftover row objects would not show
    // up in the list.
    EXPECT_EQ(RowsUnderContainer(), 2);
    EXPECT_EQ(screen->_closeButton->onClick.listenerCount(), 1u);
}

// Content error: the row is still made, without an icon.
TEST_F(MenuWeaponTest, AChallengeWhoseWeaponIsNotListedGetsARowWithoutIcon) {
    Add("Unknown", WeaponName::None, 1);
    screen->Display();
    ASSERT_EQ(screen->weapons().size(), 1u);
    EXPECT_FALSE(Row(0)->_iWeapon->sprite);
    // Exactly one error is expected, so making and filling the row must not report the same
    // problem twice.
    EXPECT_EQ(logs().Count(LogLevel::Error), 1);
}

}  // namespace
