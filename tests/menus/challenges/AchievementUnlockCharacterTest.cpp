/*
 * Checks how AchievementUnlockCharacter turns unlocked characters into a score and when that score
 * is saved. One test calls CountUnlocked directly with two sample characters, and the other two
 * run Init, UpdateAchievement and Unlock in that order. UpdateAchievement recounts in memory,
 * Unlock writes the JSON under the data key, and a later Init with the same key reads it back.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"
#include "game/foundation/ADataManager.h"
#include "game/progress/DataManager.h"
#include "menus/challenges/AchievementUnlockCharacter.h"
#include "menus/screens/MenuHome.h"
#include "menus/selection/MenuCharacterSelection.h"
#include "support/GameSceneTest.h"

using namespace engine;

namespace {

// The shipped scene (its DataManager unlocks every character) and two sample characters.
class AchievementUnlockCharacterTest : public kvtest::GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        for (const char* path : {"Characters/Ninja", "Characters/Kunoichi"}) {
            characters.emplace_back(Resources::Load<GameObject>(path)->GetComponent<Character>());
            ASSERT_TRUE(characters.back());
        }
        challenge = GameObject::Create("Unlock")->AddComponent<AchievementUnlockCharacter>();
        challenge->key = "Unlock";
        challenge->maxScore = 2;
    }

    std::vector<Ref<Character>> characters;
    AchievementUnlockCharacter* challenge = nullptr;
};

TEST_F(AchievementUnlockCharacterTest, CountsTheUnlockedTemplatesThatAreListedOnce) {
    // The cases below name characters by id and rely on the second sample having id 1.
    ASSERT_EQ(characters[1]->id, 1);
    struct Case {
        const char* name;
        bool useCountOnly;
        std::vector<int> ids;
        int count;
    };
    // With useCountOnly the ids are ignored, so an empty list still gives 2. Otherwise a character
    // counts when its id is listed: {1, 1} gives 1 and not 2, and {7} matches nobody.
    const Case cases[] = {
        {"count only", true, {}, 2},   {"empty list", false, {}, 0}, {"listed twice", false, {1, 1}, 1},
        {"unknown id", false, {7}, 0}, {"both", false, {0, 1}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        challenge->useCountOnly = c.useCountOnly;
        challenge->characterIds = c.ids;
        EXPECT_EQ(challenge->CountUnlocked(characters, *KVBehaviour::DATAMANAGER), c.count);
    }
}

TEST_F(AchievementUnlockCharacterTest, TheRecomputedScoreIsSavedOnlyByTheClaim) {
    challenge->useCountOnly = false;
    challenge->Init();
    challenge->UpdateAchievement();
    EXPECT_EQ(challenge->Score(), 0);
    EXPECT_FALSE(ADataManager::HasKey(challenge->DataKey()));
    // The claim does not compare the score with maxScore: 0 of 2 is still saved as unlocked.
    challenge->Unlock();
    EXPECT_EQ(ADataManager::GetString(challenge->DataKey(), ""), R"({"score":0,"isUnlock":true})");
}

// The score comes from the home screen's character panel at every refresh; the claim saves the count of
// that moment, and the next run counts again.
TEST_F(AchievementUnlockCharacterTest, CountsThePanelsCharactersAtEveryRefresh) {
    const auto panel = KVBehaviour::GAME->menuHome->menuCharacterSelection->Characters().size();
    // With at least two characters, the full count differs from the 1 that the second run ends
    // with.
    ASSERT_GE(panel, 2u);
    challenge->useCountOnly = true;
    challenge->Init();
    challenge->UpdateAchievement();
    EXPECT_EQ(challenge->Score(), static_cast<int>(panel));
    EXPECT_FALSE(ADataManager::HasKey(challenge->DataKey()));
    challenge->Unlock();

    auto* nextRun = GameObject::Create("Unlock")->AddComponent<AchievementUnlockCharacter>();
    nextRun->key = challenge->key;
    nextRun->characterIds = {1};
    // Init restores the saved score, the panel's size. The refresh then replaces it with the count
    // for {1}, while the claimed state stays.
    nextRun->Init();
    EXPECT_EQ(nextRun->Score(), static_cast<int>(panel));
    nextRun->UpdateAchievement();
    EXPECT_EQ(nextRun->Score(), 1);
    EXPECT_TRUE(nextRun->IsUnlock());
}

}  // namespace
