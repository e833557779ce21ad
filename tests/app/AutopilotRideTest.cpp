#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/HeadlessRun.h"
#include "game/character/Character.h"
#include "game/core/KVBehaviour.h"
#include "game/flow/Game.h"
#include "game/maps/Map.h"
#include "game/mounts/Cannon.h"
#include "game/mounts/Dog.h"
#include "game/mounts/Horse.h"
#include "game/mounts/HorseAI.h"
#include "game/player/Player.h"
#include "support/GameSceneTest.h"

using namespace engine;

namespace {

class AutopilotRideTest : public kvtest::GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        SpawnSelected();
        out = std::tmpfile();
    }
    void TearDown() override {
        if (out) std::fclose(out);
        GameSceneTest::TearDown();
    }
    template <class T>
    std::vector<T*> InMap() const {
        return KVBehaviour::GAME->map->gameObject()->GetComponentsInChildren<T>(true);
    }

    std::FILE* out = nullptr;
};

// The first level: the autopilot rides the horse into a mounted samurai, is shot from the cannon, smashes
// the crates and the rider in the flight's way and wins without a death.
TEST_F(AutopilotRideTest, TheFirstLevelIsRiddenFlownAndWon) {
    HeadlessOptions options;
    options.levels = 1;
    const std::vector<LevelResult> results = PlayLevels(engine(), options, out);
    ASSERT_EQ(results.size(), 1u);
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
    const auto dogs = InMap<Dog>();
    ASSERT_EQ(dogs.size(), 1u);
    const Character* character = KVBehaviour::PLAYER->character.get();
    ASSERT_TRUE(character);
    EXPECT_FALSE(character->IsFireball);
    EXPECT_GT(dogs[0]->transform()->position().z, 100.0f) << "the dog came along";
}

}  // namespace
