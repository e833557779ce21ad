#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "app/HeadlessRun.h"
#include "app/MapBake.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavMeshSurface.h"
#include "game/core/KVBehaviour.h"
#include "game/maps/Map.h"
#include "game/maps/ResourcesManager.h"
#include "services/KVBootstrapper.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class BakedNavMeshTest : public kvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        KVBootstrapper::ExecuteKVManager();
        SceneManager::LoadScene("Game");
        ASSERT_TRUE(KVBehaviour::GAME);
        ASSERT_TRUE(KVBehaviour::RESOURCESMANAGER);
        maps = static_cast<int>(KVBehaviour::RESOURCESMANAGER->mapOrder.size());
        ASSERT_GT(maps, 0);
    }
    int maps = 0;
};

// The committed meshes are what the bake makes of the maps as they are now: run scripts/gen-maps after
// changing a map (or the build) and commit what it writes.
TEST_F(BakedNavMeshTest, EveryCommittedMeshIsTheBakeOfItsMap) {
    for (int i = 0; i < maps; ++i) {
        ASSERT_TRUE(KVBehaviour::RESOURCESMANAGER->mapOrder[i]);
        GameObject* original = KVBehaviour::RESOURCESMANAGER->mapOrder[i]->gameObject();
        const std::string path = Resources::PathOf(original);
        SCOPED_TRACE(path);
        auto* surface = original->GetComponent<NavMeshSurface>();
        ASSERT_TRUE(surface);
        ASSERT_TRUE(surface->navMeshData) << "the map names no baked mesh";
        EXPECT_EQ(Resources::PathOf(surface->navMeshData.get()), path + "_NavMesh");

        NavMeshData rebaked;
        ASSERT_TRUE(BakeMapNavMesh(original, rebaked));
        std::ifstream file(Resources::Root() / (path + "_NavMesh.navmesh"), std::ios::binary);
        const std::string committed((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(rebaked.Serialize() == committed) << "the committed mesh is stale: run scripts/gen-maps";
    }
}

// A level starts its map on the baked mesh in either form: as created, and in the easier form a retry
// switches on before the map's first frame.
TEST_F(BakedNavMeshTest, EveryMapLoadsItsBakedMeshInEitherForm) {
    for (int i = 0; i < maps; ++i) {
        GameObject* original = KVBehaviour::RESOURCESMANAGER->mapOrder[i]->gameObject();
        for (bool easy : {false, true}) {
            SCOPED_TRACE(Resources::PathOf(original) + (easy ? " (easier form)" : ""));
            GameObject* copy = Instantiate(original, KVBehaviour::GAME->transform());
            if (easy) copy->GetComponent<Map>()->Easy();
            logs().Clear();
            Frame(0.0f);
            EXPECT_FALSE(logs().Contains("baked navigation mesh")) << "the level loads its baked mesh";
            EXPECT_TRUE(NavMesh::hasMesh());
            Object::DestroyImmediate(copy);
        }
    }
}

// Every level of a run starts on its baked mesh: none is built while playing.
TEST_F(BakedNavMeshTest, LevelsStartOnTheirBakedMeshes) {
    HeadlessOptions options;
    options.levels = maps;
    std::FILE* out = std::tmpfile();
    const std::vector<LevelResult> results = PlayLevels(engine(), options, out);
    std::fclose(out);
    ASSERT_EQ(static_cast<int>(results.size()), maps);
    EXPECT_EQ(logs().Count("baked navigation mesh"), 0);
    EXPECT_TRUE(NavMesh::hasMesh());
}

}  // namespace
