#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"
#include "game/maps/Map.h"
#include "game/maps/ResourcesManager.h"
#include "game/progress/DataManager.h"
#include "game/player/Player.h"
#include "services/KVBootstrapper.h"
#include "support/EngineTest.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

// The sample game scene with a character spawned at the map's first checkpoint, as the player spawns it,
// and the player's death handler reduced to the lost level.
class SampleLevelTest : public kvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        KVBootstrapper::ExecuteKVManager();
        SceneManager::LoadScene("Game");
        Frame();
        ASSERT_TRUE(KVBehaviour::GAME && KVBehaviour::GAME->map);
    }
    Character* SpawnAtStart(const char* path = "Characters/Ninja") {
        Transform* start = KVBehaviour::GAME->map->_checkpointContainer->GetChild(0);
        Player* player = KVBehaviour::PLAYER.get();
        // It replaces the character that the home screen's selection spawned.
        kvtest::DestroyLiveCharacter(player);
        Character* c = Instantiate(Resources::Load<Character>(path), start->position(), start->rotation(),
                                   player->transform());
        player->character = c;
        c->onKilled.Add([] { KVBehaviour::GAME->Lose(); });
        return c;
    }
    Game::States PlayUntilOver(float seconds) {
        Game* game = KVBehaviour::GAME.get();
        game->SetState(Game::States::Playing);
        for (float t = 0.0f; t < seconds && game->state() == Game::States::Playing; t += 0.02f) Frame();
        return game->state();
    }
};

TEST_F(SampleLevelTest, CharacterRunsOnItsOwnToTheFinishLine) {
    KVBehaviour::GAME->map->Easy();  // the bridge over the gap
    Character* c = SpawnAtStart();
    Frames(10);
    EXPECT_EQ(c->playerState, PlayerState::Idle);
    EXPECT_EQ(PlayUntilOver(20.0f), Game::States::Win);
    EXPECT_TRUE(c->isAlive());
    EXPECT_FLOAT_EQ(c->runSpeed, 0.0f) << "stopped by the finish line";
}

TEST_F(SampleLevelTest, FallingIntoTheGapLosesTheLevel) {
    Character* c = SpawnAtStart("Characters/Kunoichi");
    EXPECT_EQ(PlayUntilOver(20.0f), Game::States::Lose);
    EXPECT_FALSE(c->isAlive());
    EXPECT_LT(c->transform()->position().y, -5.0f) << "it fell into the gap";
    EXPECT_GT(c->transform()->position().z, 60.0f);
}

// A runner that fell short of a roof meets its bare wall face: nothing holds it there, it slides down
// into the pit below the course and the level is lost. Every roof face that a runner can reach, on every
// sample map.
TEST_F(SampleLevelTest, ARunnerAgainstARoofFaceSlidesDownAndLoses) {
    // A fresh game on `level` (the saved level picks the map).
    auto load = [this](int level) {
        RestartEngine();
        KVBootstrapper::ExecuteKVManager();
        SceneManager::LoadScene("Game");
        while (KVBehaviour::DATAMANAGER->GetLevel() < level) KVBehaviour::DATAMANAGER->NextLevel();
        Frame();
        return KVBehaviour::GAME->map.get();
    };
    load(1);
    const int levels = static_cast<int>(KVBehaviour::RESOURCESMANAGER->mapOrder.size());
    ASSERT_GE(levels, 3);
    int faces = 0;
    for (int level = 1; level <= levels; ++level) {
        const int roofs = load(level)->tRoofs->childCount();
        for (int i = 0; i < roofs; ++i) {
            Map* map = load(level);
            Transform* roof = map->tRoofs->GetChild(i);
            const glm::vec3 centre = roof->position(), size = roof->localScale();
            const float face = centre.z - size.z / 2.0f, top = centre.y + size.y / 2.0f;
            const std::string& name = roof->gameObject()->name();
            if (name.rfind("Ramp", 0) == 0 || face < 0.0f) continue;
            SCOPED_TRACE(map->gameObject()->name() + "/" + name);
            ++faces;
            Character* c = SpawnAtStart();
            c->transform()->SetPosition({0.0f, top - 2.0f, face - 0.55f});
            Game* game = KVBehaviour::GAME.get();
            game->SetState(Game::States::Playing);
            float highest = c->transform()->position().y;
            for (int f = 0; f < 250 && game->state() == Game::States::Playing; ++f) {
                Frame();
                highest = std::max(highest, c->transform()->position().y);
            }
            EXPECT_EQ(game->state(), Game::States::Lose);
            EXPECT_FALSE(c->isAlive());
            EXPECT_LT(c->transform()->position().y, top - 5.0f) << "it slid down the face into the pit";
            EXPECT_LT(highest, top - 1.9f) << "nothing held it up or lifted it";
        }
    }
    EXPECT_GE(faces, 3);
}

}  // namespace
