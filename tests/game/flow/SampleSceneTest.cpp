/*
 * Loads the "Game" scene through the bootstrapper and checks it twice, first for its wiring and
 * then by playing one level to a win. The set-up runs the base fixture, then the bootstrapper,
 * then the scene load, and the tests reach the result through the static references on
 * KVBehaviour. The play test drives the Game state machine by hand and steps frames, so the order
 * of SetState and Frame calls matters.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "game/camera/Cam.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"
#include "game/maps/Map.h"
#include "game/maps/ResourcesManager.h"
#include "game/player/Player.h"
#include "game/progress/DataManager.h"
#include "menus/screens/AMenu.h"
#include "services/KVBootstrapper.h"
#include "support/EngineTest.h"
#include "support/TestWorld.h"

using namespace engine;
using States = Game::States;

namespace {

class SampleSceneTest : public kvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        KVBootstrapper::ExecuteKVManager();
        SceneManager::LoadScene("Game");
    }
};

TEST_F(SampleSceneTest, LoadsWithEverySlotAndScreenSet) {
    EXPECT_EQ(logs().Count(LogLevel::Error), 0);
    // An ASSERT, because the reference is dereferenced below and a null one has to end the test
    // here.
    ASSERT_TRUE(KVBehaviour::GAME);
    EXPECT_TRUE(KVBehaviour::DATAMANAGER);
    EXPECT_TRUE(KVBehaviour::RESOURCESMANAGER);
    EXPECT_TRUE(KVBehaviour::PLAYER);
    EXPECT_TRUE(KVBehaviour::CAM);
    EXPECT_TRUE(KVBehaviour::KVMANAGER);
    Game& game = *KVBehaviour::GAME;
    EXPECT_TRUE(game.menuHome && game.menuGame && game.menuLose && game.menuWin);
    EXPECT_EQ(KVBehaviour::PLAYER->transform()->parent(), game.transform())
        << "the player sits under the game";
    const auto& order = KVBehaviour::RESOURCESMANAGER->mapOrder;
    ASSERT_GE(order.size(), 3u);
    for (const auto& map : order) EXPECT_TRUE(map);
}

// Home, then Playing, then a stand-in for the character runs down the first map until it passes the
// finish line: the level is won, the saved level rises and the next Home creates the second map.
TEST_F(SampleSceneTest, AStandInRunsFromHomeToWin) {
    Frame();
    Game& game = *KVBehaviour::GAME;
    ASSERT_EQ(game.state(), States::Home);
    ASSERT_TRUE(game.map);
    EXPECT_EQ(game.map->gameObject()->name(), "Map0(Clone)");
    EXPECT_TRUE(game.menuHome->gameObject()->activeSelf());

    Transform* start = game.map->GetCheckpoint(glm::vec3(0.0f));
    ASSERT_NE(start, nullptr);
    Ref<Character> runner = kvtest::SpawnStandInCharacter(KVBehaviour::PLAYER.get(), start->position());
    game.SetState(States::Playing);
    EXPECT_TRUE(game.menuGame->gameObject()->activeSelf());
    // The cap of 2000 frames ends the loop when the level is never won, so that the state check
    // below fails instead of the test hanging.
    for (int frame = 0; frame < 2000 && game.state() == States::Playing; ++frame) {
        ASSERT_TRUE(runner);
        Transform* t = runner->transform();
        // Each frame adds 0.02 of runSpeed along +z; a speed of 5 would give 0.1 a frame.
        t->SetPosition(t->position() + glm::vec3(0.0f, 0.0f, runner->runSpeed * 0.02f));
        Frame();
    }
    EXPECT_EQ(game.state(), States::Win);
    EXPECT_TRUE(game.menuWin->gameObject()->activeSelf());
    EXPECT_EQ(KVBehaviour::DATAMANAGER->GetLevel(), 2);

    game.SetState(States::Home);
    // Map names count from 0 and levels from 1, so level 2 brings Map1.
    EXPECT_EQ(game.map->gameObject()->name(), "Map1(Clone)");
    Frame();
    EXPECT_EQ(logs().Count(LogLevel::Error), 0);
}

}  // namespace
