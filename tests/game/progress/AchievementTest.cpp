/*
 * Drives challenge counters through the live game scene and checks both the score in memory and
 * the JSON record in ADataManager. A test adds challenge components to one holder object, sets
 * their fields, calls Init, which loads a stored record if there is one, and then makes the game
 * win, lose, skip a level or kill a samurai. Points mostly arrive through those game events; a few
 * tests call AddPoint or Unlock directly. Play and BackHome move the game between runs and must
 * alternate with the wins and losses, because Play also refreshes the character pointer the tests
 * use.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/sdk/AdMediation.h"
#include "engine/ui/Selectable.h"
#include "game/character/Character.h"
#include "game/enemies/Samurai.h"
#include "game/flow/Game.h"
#include "game/foundation/ADataManager.h"
#include "game/player/Player.h"
#include "game/progress/AchievementPlayCharacter.h"
#include "game/progress/AchievementPlayLevel.h"
#include "game/progress/AchievementSamurais.h"
#include "game/progress/AchievementWatchReward.h"
#include "menus/screens/MenuGame.h"
#include "menus/screens/MenuLose.h"
#include "support/GameSceneTest.h"

using namespace engine;

namespace {

// The shipped game scene with challenges of every counting kind, initialised as the weapons screen
// does; the selected character (id 0) is spawned.
class AchievementTest : public kvtest::GameSceneTest {
protected:
    // The base scene must exist before the holder and the character are made in it; the closing
    // frame lets both start before a test adds challenges.
    void SetUp() override {
        GameSceneTest::SetUp();
        holder = GameObject::Create("Challenges");
        character = SpawnSelected();
        Frame();
    }

    // Leaves Init to the caller, so that a test can still change fields or plant a stored record
    // first. The key has to be set by then, as DataKey is built from it: "Wins" gives
    // "AchievementWins".
    template <class T>
    T* Add(const std::string& key, int maxScore = 10) {
        T* a = holder->AddComponent<T>();
        a->key = key;
        a->maxScore = maxScore;
        a->weaponName = WeaponName::Katana;
        return a;
    }
    static std::string Stored(const Achievement* a) {
        return ADataManager::GetString(a->DataKey(), "<none>");
    }

    // The live character: the home screen may have replaced it.
    void Play() {
        // After a lost run the character may be dead or gone, so a new one is spawned before the
        // state changes. The pointer is read again after the frame, since one kept from an earlier
        // run could be stale.
        Character* live = KVBehaviour::PLAYER->character.get();
        if (!live || !live->isAlive()) SpawnSelected();
        Frame();
        character = KVBehaviour::PLAYER->character.get();
        // With both speeds at zero the character stays where it is, so a run ends only when the
        // test ends it.
        character->speedBase = character->runSpeed = 0.0f;
        game->SetState(Game::States::Playing);
        Frame();
    }
    void BackHome() {
        game->SetState(Game::States::Home);
        Frame();
    }
    // With `fill` false there is no advert to show; the reward counts as earned whenever one is.
    void ScriptAdverts(bool fill) {
        AdMediationSettings& ads = AdMediationSdk::Get().settings;
        ads.fill = fill;
        ads.rewardEarned = true;
    }
    // The extra second makes sure the advert has closed and its reward has been handled.
    void WaitForAdvert() { Seconds(AdMediationSdk::Get().settings.adDuration + 1.0f); }

    GameObject* holder = nullptr;
    Character* character = nullptr;
};

TEST_F(AchievementTest, ARecordIsWrittenOnlyAtTheFirstPointOrClaim) {
    auto* wins = Add<AchievementPlayLevel>("Wins");
    // This one gets no point in the test: a win doesn't count for it, so the claim alone must
    // create its record.
    auto* claimed = Add<AchievementWatchReward>("Claimed", 0);
    wins->Init();
    claimed->Init();
    EXPECT_EQ(wins->DataKey(), "AchievementWins");
    EXPECT_EQ(wins->Score(), 0);
    EXPECT_FALSE(wins->IsUnlock());
    EXPECT_FALSE(ADataManager::HasKey(wins->DataKey()));
    EXPECT_FALSE(ADataManager::HasKey(claimed->DataKey()));

    Play();
    game->Win();
    // The win reaches the challenge through the game, not through a direct AddPoint, and the
    // record is written at once.
    EXPECT_EQ(Stored(wins), R"({"score":1,"isUnlock":false})");
    claimed->Unlock();
    EXPECT_EQ(Stored(claimed), R"({"score":0,"isUnlock":true})");

    // The next run reads both records back.
    auto* again = Add<AchievementPlayLevel>("Wins");
    again->Init();
    // `again` is a new component that shares only the key, so its score of 1 can come from nowhere
    // but the stored record.
    EXPECT_EQ(again->Score(), 1);
}

TEST_F(AchievementTest, AMissingOrNullRecordGivesANewOne) {
    for (const char* stored : {"", "{}", "null"}) {
        SCOPED_TRACE(stored);
        auto* a = Add<AchievementWatchReward>("Null");
        if (*stored) ADataManager::SetString(a->DataKey(), stored);
        a->Init();
        EXPECT_EQ(a->Score(), 0);
        EXPECT_FALSE(a->IsUnlock());
        // Every round uses the same key, so the record is removed before the next round plants its
        // own.
        ADataManager::DeleteKey(a->DataKey());
    }
    EXPECT_EQ(logs().Count(LogLevel::Error), 0);
}

TEST_F(AchievementTest, WinsCountForTheLevelChallengeAndOnlyTheWinnersCharacterChallenge) {
    auto* level = Add<AchievementPlayLevel>("Level");
    auto* mine = Add<AchievementPlayCharacter>("Mine");
    // The selected character has id 0, so `mine` waits for wins with 0 and `other` for wins with
    // 1.
    mine->characterId = character->id;
    auto* other = Add<AchievementPlayCharacter>("Other");
    other->characterId = character->id + 1;
    for (Achievement* a : {static_cast<Achievement*>(level), static_cast<Achievement*>(mine),
                           static_cast<Achievement*>(other)})
        a->Init();

    Play();
    // One loss and one win give a score of 1, not 2: the lost run adds nothing.
    game->Lose();
    BackHome();
    Play();
    game->Win();
    EXPECT_EQ(level->Score(), 1);
    EXPECT_EQ(mine->Score(), 1);
    EXPECT_EQ(other->Score(), 0);
    EXPECT_FALSE(ADataManager::HasKey(other->DataKey()));
}

TEST_F(AchievementTest, AnInGameSkipCountsAsAWinALoseScreenSkipDoesNot) {
    auto* level = Add<AchievementPlayLevel>("Level");
    level->Init();
    ScriptAdverts(true);
    MenuGame* menuGame = game->menuGame.get();
    Play();
    // The skip button shows up only after SKIP_DELAY seconds of play; the extra second keeps the
    // test off the exact boundary.
    Seconds(MenuGame::SKIP_DELAY + 1.0f);
    ASSERT_TRUE(menuGame->bSkip->gameObject()->activeSelf());
    menuGame->bSkip->Click();
    WaitForAdvert();
    ASSERT_EQ(game->state(), Game::States::Win);
    EXPECT_EQ(level->Score(), 1);

    // Three losses in a row offer the free skip on the lose screen; it goes Home, not through Win.
    BackHome();
    // With no advert to fill, the retry and skip clicks below take effect without a wait for one.
    ScriptAdverts(false);
    MenuLose* lose = game->menuLose.get();
    for (int i = 0; i < 3; ++i) {
        Play();
        character->Kill();
        Frame();
        ASSERT_EQ(game->state(), Game::States::Lose);
        // The first two losses are retried so that the run of losses goes on; the third stays on
        // the lose screen, where the free skip is checked.
        if (i < 2) {
            Seconds(MenuLose::RETRY_DELAY + 0.1f);
            lose->bRetry->Click();
            Frame();
        }
    }
    ASSERT_TRUE(lose->freeSkipContainer->activeSelf());
    // The revive button carries the free skip here. The score stays at the 1 earned by the in-game
    // skip.
    lose->bRevive->Click();
    EXPECT_EQ(game->state(), Game::States::Home);
    EXPECT_EQ(level->Score(), 1);
}

// A samurai that dies of its hit points and is then touched again by a lethal object.
TEST_F(AchievementTest, ASamuraiKilledCountsOnceForEverySamuraiChallenge) {
    auto* first = Add<AchievementSamurais>("First");
    auto* second = Add<AchievementSamurais>("Second");
    first->Init();
    second->Init();

    GameObject* go = GameObject::CreateDetached("Samurai");
    go->AddComponent<Rigidbody>()->SetIsKinematic(true);
    go->AddComponent<CapsuleCollider>();
    go->AddComponent<Animator>()->SetController(Resources::Load<AnimatorController>("Animators/Samurai"));
    Samurai* samurai = go->AddComponent<Samurai>();
    // Set while the object is still detached, so the samurai enters the scene with its hit points
    // already chosen.
    samurai->baseHps = 1.0f;
    go->AttachToScene(SceneManager::GetActiveScene());
    Frame();

    samurai->Kill();
    Collider* star = GameObject::Create("Star")->AddComponent<SphereCollider>();
    star->gameObject()->SetTag("Killer");
    // The contact is built by hand and passed straight to the samurai, so the second death blow
    // doesn't depend on the physics step. A second count would make the scores 2.
    Collision contact;
    contact.collider = star;
    contact.gameObject = star->gameObject();
    contact.transform = star->transform();
    samurai->OnCollisionEnter(contact);
    Frame();

    EXPECT_EQ(first->Score(), 1);
    EXPECT_EQ(second->Score(), 1);
    EXPECT_EQ(Stored(first), R"({"score":1,"isUnlock":false})");
}

TEST_F(AchievementTest, ScoresGrowPastTheTargetAndAfterTheClaim) {
    // With a target of 2 the challenge is incomplete at 1 and complete at 2; the point after the
    // claim makes 3 and leaves it unlocked.
    auto* reward = Add<AchievementWatchReward>("Reward", 2);
    reward->Init();
    reward->AddPoint();
    EXPECT_FALSE(reward->IsComplete());
    reward->AddPoint();
    EXPECT_TRUE(reward->IsComplete());
    reward->Unlock();
    reward->AddPoint();
    EXPECT_EQ(reward->Score(), 3);
    EXPECT_TRUE(reward->IsUnlock());
    EXPECT_EQ(Stored(reward), R"({"score":3,"isUnlock":true})");
}

// A score stored at the int maximum stays there at the next point, as the game's other counters do.
TEST_F(AchievementTest, AScoreStopsAtTheIntMaximum) {
    // From 2147483646 the first point reaches the maximum and the second changes nothing; from
    // 2147483647 neither does. An unchecked increment there would overflow a signed int.
    const std::pair<int, const char*> cases[] = {{2147483646, R"({"score":2147483647,"isUnlock":false})"},
                                                 {2147483647, R"({"score":2147483647,"isUnlock":false})"}};
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored);
        auto* reward = Add<AchievementWatchReward>("Reward" + std::to_string(stored), 2);
        // The record has to be stored before Init, which reads it. Each case has its own key, so
        // the two records don't mix.
        ADataManager::SetString(reward->DataKey(),
                                R"({"score":)" + std::to_string(stored) + R"(,"isUnlock":false})");
        reward->Init();
        ASSERT_EQ(reward->Score(), stored);
        reward->AddPoint();
        EXPECT_EQ(reward->Score(), 2147483647);
        reward->AddPoint();
        EXPECT_EQ(reward->Score(), 2147483647);
        EXPECT_EQ(Stored(reward), expected);
    }
}

TEST_F(AchievementTest, EquipRewardEquipsAndSavesTheWeapon) {
    auto* a = Add<AchievementWatchReward>("Equip");
    a->weaponName = WeaponName::Fan;
    a->Init();
    a->EquipReward();
    EXPECT_EQ(KVBehaviour::PLAYER->CurrentWeaponName, WeaponName::Fan);
    // The weapon is saved as its enum number, 3 for Fan, so renumbering WeaponName would change
    // what saved games mean.
    EXPECT_EQ(ADataManager::GetString("PLAYERWEAPON", ""), R"({"weaponName":3})");
}

}  // namespace
