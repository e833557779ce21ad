#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/HeadlessRun.h"
#include "engine/core/Scene.h"
#include "game/character/Character.h"
#include "game/core/KVBehaviour.h"
#include "game/flow/Game.h"
#include "game/maps/Map.h"
#include "game/mounts/Cannon.h"
#include "game/mounts/Dog.h"
#include "game/mounts/Horse.h"
#include "game/mounts/HorseAI.h"
#include "game/player/Player.h"
#include "game/progress/DataManager.h"
#include "services/KVBootstrapper.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// A map with a ride and a cannon's flight, and the level that plays it.
struct RideMapCase {
    int level;
    const char* map;
    bool dog;
};

void PrintTo(const RideMapCase& c, std::ostream* os) {
    *os << c.map;
}

// The shipped game scene, its saved level set to the case's before the first frame.
class AutopilotRideTest : public kvtest::EngineTest, public ::testing::WithParamInterface<RideMapCase> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        KVBootstrapper::ExecuteKVManager();
        SceneManager::LoadScene("Game");
        ASSERT_TRUE(KVBehaviour::GAME);
        while (KVBehaviour::DATAMANAGER->GetLevel() < GetParam().level) KVBehaviour::DATAMANAGER->NextLevel();
        out = std::tmpfile();
    }
    void TearDown() override {
        if (out) std::fclose(out);
        EngineTest::TearDown();
    }
    template <class T>
    std::vector<T*> InMap() const {
        return KVBehaviour::GAME->map->gameObject()->GetComponentsInChildren<T>(true);
    }

    std::FILE* out = nullptr;
};

// The autopilot rides the horse into a mounted samurai, is shot from the cannon, smashes the crates and
// the rider in the flight's way and wins without a death.
TEST_P(AutopilotRideTest, IsRiddenFlownAndWon) {
    HeadlessOptions options;
    options.levels = 1;
    const std::vector<LevelResult> results = PlayLevels(engine(), options, out);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].map, GetParam().map);
    EXPECT_EQ(results[0].result, Game::States::Win);
    EXPECT_EQ(results[0].deaths, 0);

    const auto horses = InMap<Horse>();
    ASSERT_EQ(horses.size(), 1u);
    EXPECT_TRUE(horses[0]->isDead()) << "ridden, then spent";
    const auto riders = InMap<HorseAI>();
    ASSERT_EQ(riders.size(), 2u);
    for (const HorseAI* rider : riders) EXPECT_FALSE(rider->enabled()) << rider->gameObject()->name();
    const auto cannons = InMap<Cannon>();
    ASSERT_EQ(cannons.size(), 1u);
    EXPECT_TRUE(cannons[0]->shooting());
    EXPECT_FALSE(cannons[0]->flying());
    const Character* character = KVBehaviour::PLAYER->character.get();
    ASSERT_TRUE(character);
    EXPECT_FALSE(character->IsFireball);
    const auto dogs = InMap<Dog>();
    ASSERT_EQ(dogs.size(), GetParam().dog ? 1u : 0u);
    if (GetParam().dog) {
        EXPECT_GT(dogs[0]->transform()->position().z, 100.0f) << "the dog came along";
    }
}

const RideMapCase kRideMaps[] = {{1, "Map0", true}, {12, "Map11", false}};

INSTANTIATE_TEST_SUITE_P(Course, AutopilotRideTest, ::testing::ValuesIn(kRideMaps),
                         [](const ::testing::TestParamInfo<RideMapCase>& info) {
                             return std::string(info.param.map);
                         });

}  // namespace
