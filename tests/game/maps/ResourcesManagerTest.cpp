/*
 * Checks how a map template is chosen for the player's level and how long that choice lasts.
 * Levels covered by the ordered list take their map from it, and later levels draw at random from
 * the maps after an ignored beginning. The choice is remembered in mapLast, which GetMap returns
 * until it is cleared, so the tests either reset it by hand or let a win do so.
 */
#include <set>

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "game/flow/Game.h"
#include "game/foundation/ADataManager.h"
#include "game/maps/Map.h"
#include "game/maps/ResourcesManager.h"
#include "game/progress/DataManager.h"
#include "support/EngineTest.h"
#include "support/TestWorld.h"

using namespace engine;
using States = Game::States;

namespace {

class ResourcesManagerTest : public kvtest::EngineTest {
protected:
    void Build(int maps, int ignoreFirst) {
        s.WithHub().WithPlayer().WithData().WithCourseMaps(maps);
        s.resources->ignoreFirstMapRandom = ignoreFirst;
        s.Wake();
    }
    // Position of a template in the order, or -1 if it is not there, which no expectation here
    // accepts.
    int IndexOf(const Map* tpl) const {
        for (size_t i = 0; i < s.resources->mapOrder.size(); ++i)
            if (s.resources->mapOrder[i] == tpl) return static_cast<int>(i);
        return -1;
    }
    int ChooseForLevel(int level) {
        ADataManager::SetInt(DataManager::LEVEL, level);
        // Without this reset GetMap would return the map of the previous call and ignore the new
        // level.
        s.resources->mapLast.Reset();
        return IndexOf(s.resources->GetMap());
    }

    kvtest::TestWorld s;
};

TEST_F(ResourcesManagerTest, ListedLevelsInOrderThenRandomFromTheFirstAllowed) {
    Build(10, 3);
    for (int level = 1; level <= 10; ++level)
        EXPECT_EQ(ChooseForLevel(level), level - 1) << "level " << level;

    std::set<int> seen;
    // Only indices 3 to 9 may be drawn, seven maps in all. With even draws, 200 attempts make it
    // practically impossible for one of them never to come up.
    for (int level = 11; level <= 210; ++level) {
        int index = ChooseForLevel(level);
        ASSERT_GE(index, 3) << "level " << level;
        ASSERT_LE(index, 9) << "level " << level;
        seen.insert(index);
    }
    EXPECT_EQ(seen.size(), 7u) << "every map from index 3 to 9 comes up";
}

TEST_F(ResourcesManagerTest, TheChoiceIsKeptUntilCleared) {
    Build(3, 0);
    ADataManager::SetInt(DataManager::LEVEL, 2);
    Map* first = s.resources->GetMap();
    EXPECT_EQ(s.resources->mapLast, first);
    ADataManager::SetInt(DataManager::LEVEL, 3);
    // Level 3 would select index 2, but the map remembered from level 2 takes precedence.
    EXPECT_EQ(s.resources->GetMap(), first) << "a remembered map is returned unchanged";
    s.resources->mapLast.Reset();
    EXPECT_EQ(IndexOf(s.resources->GetMap()), 2);
}

// Level 12 of 10 maps: the random map is created at each Home of the level, through two losses, a
// revive and a return home; the win clears it and the next Home draws afresh for level 13.
TEST_F(ResourcesManagerTest, ALostLevelReplaysItsRandomMapUntilWon) {
    Build(10, 3);
    ADataManager::SetInt(DataManager::LEVEL, 12);
    Game& game = *s.game;
    Frame();
    const int chosen = s.CurrentTemplate();
    ASSERT_GE(chosen, 3);

    for (int loss = 0; loss < 2; ++loss) {
        game.SetState(States::Playing);
        game.Lose();
        game.SetState(States::Home);
        Frame();
        EXPECT_EQ(s.CurrentTemplate(), chosen) << "after loss " << loss + 1;
    }
    game.SetState(States::Playing);
    game.Lose();
    // Reviving and then leaving from play reaches Home without a win, so the remembered map must
    // last through this path too.
    game.SetState(States::Playing);  // revive
    game.SetState(States::Home);     // back home from play
    EXPECT_EQ(s.CurrentTemplate(), chosen);

    game.SetState(States::Playing);
    game.Win();
    EXPECT_FALSE(s.resources->mapLast);
    Random::InitState(99);
    const int expected = Random::Range(3, 10);
    // Seeding again with the same value makes the game's draw repeat the one just taken. Range
    // excludes its upper bound, so (3, 10) yields 3 to 9. This holds only while going Home makes
    // no other draw before choosing the map.
    Random::InitState(99);
    game.SetState(States::Home);
    EXPECT_EQ(s.data->GetLevel(), 13);
    EXPECT_EQ(s.CurrentTemplate(), expected) << "a fresh draw";
}

}  // namespace
