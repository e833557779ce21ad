#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Bounds.h"
#include "engine/physics/Collider.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"
#include "game/hazards/Water.h"
#include "game/maps/Map.h"
#include "game/maps/ResourcesManager.h"
#include "game/player/Player.h"
#include "game/progress/DataManager.h"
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
    // A fresh game on `level` (the saved level picks the map).
    Map* LoadLevel(int level) {
        RestartEngine();
        KVBootstrapper::ExecuteKVManager();
        SceneManager::LoadScene("Game");
        while (KVBehaviour::DATAMANAGER->GetLevel() < level) KVBehaviour::DATAMANAGER->NextLevel();
        Frame();
        return KVBehaviour::GAME->map.get();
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
    Frames(60);
    EXPECT_FLOAT_EQ(c->runSpeed, 0.0f) << "the cheer before the line does not start it again";
}

TEST_F(SampleLevelTest, FallingIntoTheGapLosesTheLevel) {
    Character* c = SpawnAtStart("Characters/Kunoichi");
    EXPECT_EQ(PlayUntilOver(20.0f), Game::States::Lose);
    EXPECT_FALSE(c->isAlive());
    EXPECT_LT(c->transform()->position().y, -5.0f) << "it fell into the gap";
    EXPECT_GT(c->transform()->position().z, 60.0f);
}

// The fourth level's first gap holds a pool: a runner that does not jump falls in and dies in the water,
// before it reaches the pit or the next roof.
TEST_F(SampleLevelTest, MissingTheJumpOverAPoolDiesInTheWater) {
    const Map* map = LoadLevel(4);
    const auto pools = map->GetComponentsInChildren<Water>();
    ASSERT_FALSE(pools.empty());
    const Bounds pool = pools[0]->GetComponent<Collider>()->bounds();
    Character* c = SpawnAtStart();
    EXPECT_EQ(PlayUntilOver(20.0f), Game::States::Lose);
    EXPECT_FALSE(c->isAlive());
    const glm::vec3 at = c->transform()->position();
    EXPECT_GT(at.z, pool.min().z);
    EXPECT_LT(at.z, pool.max().z - 1.0f) << "it did not run on across the water";
    EXPECT_GT(at.y, pool.min().y) << "killed in the water, above the pit";
}

// A runner that fell short of a roof meets its bare wall face: nothing holds it there, it slides down
// into the pit below the course, or dies in the pool of water before the face, and the level is lost.
// Every roof face that a runner can reach, one case per sample map (by level).
class SampleLevelRoofFaceTest : public SampleLevelTest, public ::testing::WithParamInterface<int> {
protected:
    static bool InPool(const Map* map, const glm::vec3& point) {
        for (const Water* water : map->GetComponentsInChildren<Water>()) {
            const Bounds b = water->GetComponent<Collider>()->bounds();
            if (glm::all(glm::greaterThanEqual(point, b.min())) &&
                glm::all(glm::lessThanEqual(point, b.max())))
                return true;
        }
        return false;
    }
    Map* Load() { return LoadLevel(GetParam()); }
};

TEST_P(SampleLevelRoofFaceTest, ARunnerAgainstARoofFaceSlidesDownAndLoses) {
    ASSERT_LE(GetParam(), static_cast<int>(KVBehaviour::RESOURCESMANAGER->mapOrder.size()));
    // The roofs with a face a runner can reach: no ramps, none behind the start, none that carries on the
    // roof before it at the same height (a wider stretch of one roof).
    std::vector<int> faced;
    const Transform* roofs = Load()->tRoofs.get();
    const auto top = [](const Transform* r) { return r->position().y + r->localScale().y / 2.0f; };
    const auto joined = [&](const Transform* roof, float face) {
        for (int j = 0; j < roofs->childCount(); ++j) {
            const Transform* before = roofs->GetChild(j);
            const float end = before->position().z + before->localScale().z / 2.0f;
            if (before != roof && std::fabs(end - face) < 0.01f && std::fabs(top(before) - top(roof)) < 0.01f)
                return true;
        }
        return false;
    };
    for (int i = 0; i < roofs->childCount(); ++i) {
        const Transform* roof = roofs->GetChild(i);
        const float face = roof->position().z - roof->localScale().z / 2.0f;
        if (roof->gameObject()->name().rfind("Ramp", 0) != 0 && face >= 0.0f && !joined(roof, face))
            faced.push_back(i);
    }
    EXPECT_FALSE(faced.empty());
    for (int i : faced) {
        Map* map = Load();
        Transform* roof = map->tRoofs->GetChild(i);
        const glm::vec3 centre = roof->position(), size = roof->localScale();
        const float face = centre.z - size.z / 2.0f, top = centre.y + size.y / 2.0f;
        SCOPED_TRACE(map->gameObject()->name() + "/" + roof->gameObject()->name());
        Character* c = SpawnAtStart();
        const glm::vec3 start{0.0f, top - 2.0f, face - 0.55f};
        c->transform()->SetPosition(start);
        const bool overWater = InPool(map, start);
        Game* game = KVBehaviour::GAME.get();
        game->SetState(Game::States::Playing);
        float highest = c->transform()->position().y;
        int frames = 0;
        for (; frames < 250 && game->state() == Game::States::Playing; ++frames) {
            Frame();
            highest = std::max(highest, c->transform()->position().y);
        }
        EXPECT_EQ(game->state(), Game::States::Lose);
        EXPECT_FALSE(c->isAlive());
        if (overWater) {
            EXPECT_LT(frames, 5) << "the water killed it";
        } else {
            EXPECT_LT(c->transform()->position().y, top - 5.0f) << "it slid down the face into the pit";
        }
        EXPECT_LT(highest, top - 1.9f) << "nothing held it up or lifted it";
    }
}

// The twelve maps of the course's level order.
INSTANTIATE_TEST_SUITE_P(Course, SampleLevelRoofFaceTest, ::testing::Range(1, 13),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

}  // namespace
