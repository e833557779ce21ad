#include <gtest/gtest.h>

#include "app/Autopilot.h"
#include "engine/core/Time.h"
#include "game/abilities/AbilityHolder.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"
#include "game/player/Player.h"
#include "support/GameSceneTest.h"

using namespace engine;

namespace {

class AutopilotTest : public kvtest::GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        SpawnSelected();
    }

    static constexpr float kFrame = 1.0f / 60.0f;
};

TEST_F(AutopilotTest, PlaysALevelFiringAbilitiesThroughTheButtons) {
    Autopilot pilot(kFrame);
    int used = 0;
    for (int i = 0; i < 60 * 60 && game->state() != Game::States::Win && game->state() != Game::States::Lose;
         ++i) {
        Frame(kFrame);
        pilot.Update();
        Character* character = KVBehaviour::PLAYER->character.get();
        if (used == 0 && character &&
            character->PrimaryAbility()->abilityState != AbilityHolder::AbilityState::Ready)
            used = 1;
    }
    EXPECT_EQ(game->state(), Game::States::Win);
    EXPECT_GT(pilot.jumpTaps(), 0);
    EXPECT_GT(pilot.abilityTaps(), 0);
    EXPECT_EQ(used, 1) << "a tap on the primary ability's button used it";
}

}  // namespace
